#pragma once
// Plays animations on numbered tracks. Each track has a current entry, maybe
// an entry it is fading in over (a mix, timed by AnimationStateData), and a
// queue of entries to follow it. Tracks are applied in index order, the
// lowest as the base pose and the others layered over it.
//
// Events reach the listener after the call that raised them has finished
// changing the state, in the order raised: start when an entry becomes
// current, interrupt when another replaces it, end when it will never be
// current again, complete each time its animation reaches its end (each loop
// when looping), dispose just before it is deleted, and event for event keys
// its animation passes. The listener may call back into the state.

#include "editor-support/spine/runtime/Timeline.h"
#include "editor-support/spine/runtime/spEvent.h"
#include "editor-support/spine/runtime/spTrackEntry.h"

#include <vector>

namespace spine {

class AnimationStateData;
class Animation;
class Skeleton;

enum class EventType : int {
    Start = 0,
    Interrupt = 1,
    End = 2,
    Complete = 3,
    Dispose = 4,
    Event = 5,
};

class AnimationState {
public:
    using Listener = void (*)(AnimationState* state, EventType type, spTrackEntry* entry, spEvent* event);

    static constexpr int kMaxTracks = 1024;

    explicit AnimationState(AnimationStateData* data);
    // Deletes every entry without raising events.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData* getData() const { return _data; }

    // Advances every track by delta (times each entry's time scale), starts
    // queued entries whose delay has passed and ends finished mixes.
    void update(float delta);
    // Poses the skeleton from every track.
    void apply(Skeleton& skeleton);

    // Replaces the track's entries. Null, with a log line, for a null
    // animation or a track index outside 0..kMaxTracks-1.
    spTrackEntry* setAnimation(int trackIndex, Animation* animation, bool loop);
    // Queues after the track's last entry. A delay above 0 is the time after
    // that entry starts; 0 or less counts back from the end of its animation
    // (less the mix). On an empty track the entry starts at once.
    spTrackEntry* addAnimation(int trackIndex, Animation* animation, bool loop, float delay);
    void clearTracks();
    void clearTrack(int trackIndex);

    spTrackEntry* getCurrent(int trackIndex) const;
    int getTrackCount() const { return static_cast<int>(_tracks.size()); }

    float timeScale = 1.0f;
    void* rendererObject = nullptr;
    Listener listener = nullptr;

private:
    struct QueuedEvent {
        EventType type;
        spTrackEntry* entry;
        spEvent* event;
    };

    bool acceptTrack(int trackIndex, Animation* animation, const char* operation) const;
    spTrackEntry* newEntry(int trackIndex, Animation* animation, bool loop, const spTrackEntry* last) const;
    void setCurrent(int trackIndex, spTrackEntry* entry);
    void updateMixingFrom(spTrackEntry* entry, float delta);
    void applyEntry(Skeleton& skeleton, spTrackEntry* entry, float weight, MixMode mode, bool applyDiscrete);
    void resetChain(Skeleton& skeleton, const spTrackEntry* entry) const;
    void queueCompletion(spTrackEntry* entry);
    void disposeChain(spTrackEntry* entry);
    void disposeQueue(spTrackEntry* entry);
    void queue(EventType type, spTrackEntry* entry, spEvent* event = nullptr);
    void drain();

    AnimationStateData* _data;
    std::vector<spTrackEntry*> _tracks;
    std::vector<QueuedEvent> _queue;
    std::vector<spEvent*> _firedEvents;
    bool _draining = false;
};

} // namespace spine
