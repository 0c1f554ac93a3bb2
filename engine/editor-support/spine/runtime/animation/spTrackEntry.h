#pragma once
// One animation played on one track of an animation state: the current
// entry, one being faded out under it, or one queued after it. The state
// creates and deletes entries; a listener may keep a pointer until the
// entry's dispose event.

#include "editor-support/spine/runtime/animation/Timeline.h"

#include <limits>
#include <vector>

namespace spine {

class Animation;

struct spTrackEntry {
    Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    // Properties this entry keys are held at its pose, not mixed out, while
    // the entry that replaced it mixes in.
    bool holdPrevious = false;

    // While the mix of the entry replacing this one is below a threshold,
    // this entry still fires its events, sets attachments and the draw
    // order.
    float eventThreshold = 0.0f;
    float attachmentThreshold = 0.0f;
    float drawOrderThreshold = 0.0f;

    // A queued entry: the time of the previous entry's track at which this
    // one starts. A current entry waits while it is above 0.
    float delay = 0.0f;
    // Seconds played (scaled by timeScale); trackLast is its value at the
    // previous application, -1 before the first. The entry ends (with
    // nothing queued) once its track time passes trackEnd.
    float trackTime = 0.0f;
    float trackLast = -1.0f;
    float nextTrackLast = -1.0f;
    float trackEnd = std::numeric_limits<float>::max();
    // The part of the animation played, and the animation time at the
    // previous application.
    float animationStart = 0.0f;
    float animationEnd = 0.0f;
    float animationLast = -1.0f;
    float nextAnimationLast = -1.0f;
    float timeScale = 1.0f;
    // Weight of the entry on its track.
    float alpha = 1.0f;
    // How far the mix this entry interrupted had gone: the interrupted
    // entry stays frozen at that weight.
    float interruptAlpha = 1.0f;
    // Fading in over the entry it replaced: seconds so far and in all.
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    // The sum of the weights this entry was last applied with while mixing
    // out (0: it no longer shows).
    float totalAlpha = 0.0f;
    // How this entry meets lower tracks (track 0 always uses First).
    MixBlend mixBlend = MixBlend::Replace;

    // The entry this one fades in over, the one fading in over this one,
    // and the entry queued after it.
    spTrackEntry* mixingFrom = nullptr;
    spTrackEntry* mixingTo = nullptr;
    spTrackEntry* next = nullptr;

    // Per timeline of the animation, kept by the state: how it mixes, the
    // entry whose mix releases a held property, and the route a rotation
    // took (total turn and last difference).
    std::vector<unsigned char> timelineMode;
    std::vector<spTrackEntry*> timelineHoldMix;
    std::vector<float> timelinesRotation;

    // Free for the host (the renderer's listener record).
    void* rendererObject = nullptr;
};

} // namespace spine
