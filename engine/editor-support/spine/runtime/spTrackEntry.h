#pragma once
// One animation played on one track of an animation state: the current
// entry, one being faded out under it, or one queued after it. The state
// creates and deletes entries; a listener may keep a pointer until the
// entry's dispose event.

namespace spine {

class Animation;

struct spTrackEntry {
    Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;

    // For a queued entry: the previous entry's track time at which this one
    // starts.
    float delay = 0.0f;
    // Seconds played (scaled by timeScale); trackLast is its value at the
    // previous application, -1 before the first.
    float trackTime = 0.0f;
    float trackLast = -1.0f;
    float animationStart = 0.0f;
    float animationEnd = 0.0f;
    float timeScale = 1.0f;
    // Weight of the entry on its track.
    float alpha = 1.0f;

    // Fading in over the entry it replaced: seconds so far and in all.
    float mixTime = 0.0f;
    float mixDuration = 0.0f;

    // The entry this one fades in over, and the entry queued after it.
    spTrackEntry* mixingFrom = nullptr;
    spTrackEntry* next = nullptr;

    // Free for the host (the renderer's listener record).
    void* rendererObject = nullptr;
};

} // namespace spine
