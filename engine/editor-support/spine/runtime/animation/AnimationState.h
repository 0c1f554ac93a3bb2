#pragma once
// Plays animations on numbered tracks. Each track has a current entry, maybe
// a chain of entries it is fading in over (mixes, timed by
// AnimationStateData), and a queue of entries to follow it. Tracks are
// applied in index order, the lowest as the base pose and the others layered
// over it by their entries' blends.
//
// Cross-fades: a property keyed only by the outgoing entry returns to its
// setup pose over the mix; one keyed by both is held at the outgoing pose
// while the incoming entry mixes toward its own; a rotation takes the
// shorter way on the first frame of a mix and keeps that direction. A mix
// interrupted by a third entry stays at the weight it had reached, and a
// property held for it that the third entry does not key fades to its setup
// pose over the third entry's mix. An entry replaced before it was ever
// applied is dropped.
//
// Attachments switch: an entry mixing out still shows its attachment keys
// (so that its deform keys find what they key), but they stand only while
// its mix is below the entry's attachment threshold; a slot that an entry
// showed something on that no entry keyed returns to its setup attachment
// after the tracks. An additive entry mixing out sets no attachment.
//
// Events reach the listener after the call that raised them has finished
// changing the state, in the order raised: start when an entry becomes
// current, interrupt when another replaces it, end when it will never be
// applied again (when the mix out of it ends), complete each time its
// animation reaches its end (each loop when looping), dispose just after end
// or when a queued entry is dropped, and event for event keys its animation
// passes. The listener may call back into the state.

#include "editor-support/spine/runtime/animation/Timeline.h"
#include "editor-support/spine/runtime/animation/spEvent.h"
#include "editor-support/spine/runtime/animation/spTrackEntry.h"

#include <unordered_set>
#include <vector>

namespace spine {

class AnimationStateData;
class Animation;
class AttachmentTimeline;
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

    // Replaces the track's entries, mixing from the current one (or, when
    // that one was never applied, from what it was mixing from). Null, with
    // a log line, for a null animation or a track index outside
    // 0..kMaxTracks-1.
    spTrackEntry* setAnimation(int trackIndex, Animation* animation, bool loop);
    // Queues after the track's last entry. A delay above 0 is the time after
    // that entry starts; 0 or less is added to the end of its animation (of
    // the running loop when it loops; its track time when it is already
    // past the end), less the mix. On an empty track the entry waits for
    // the delay.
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
    spTrackEntry*& track(int trackIndex);
    spTrackEntry* newEntry(int trackIndex, Animation* animation, bool loop, const spTrackEntry* last) const;
    void setCurrent(int trackIndex, spTrackEntry* entry, bool interrupt);
    bool updateMixingFrom(spTrackEntry* to, float delta);
    float applyMixingFrom(spTrackEntry* to, Skeleton& skeleton, MixBlend blend);
    // Shows the attachment keyed at time (or, before the first key with the
    // setup or first blend, the setup one); keyed marks the slot as keyed
    // this apply, else it returns to its setup attachment after the tracks
    // unless an entry keys it.
    void applyAttachment(const AttachmentTimeline& timeline, Skeleton& skeleton, float time, MixBlend blend,
                         bool keyed);
    void applyRotation(const Timeline& timeline, Skeleton& skeleton, float time, float alpha, MixBlend blend,
                       std::vector<float>& rotations, std::size_t index, bool firstFrame) const;
    void queueEvents(spTrackEntry* entry, float animationTime);
    void computeTimelineModes();
    void computeHold(spTrackEntry* entry);
    void disposeNext(spTrackEntry* entry);
    void queueEnd(spTrackEntry* entry);
    void queue(EventType type, spTrackEntry* entry, spEvent* event = nullptr);
    void drain();

    AnimationStateData* _data;
    std::vector<spTrackEntry*> _tracks;
    std::vector<QueuedEvent> _queue;
    std::vector<spEvent*> _firedEvents;
    std::unordered_set<long long> _propertyIds;
    bool _animationsChanged = false;
    bool _draining = false;
    // Slots' attachment states at or below it are from earlier applies.
    int _unkeyedState = 0;
};

} // namespace spine
