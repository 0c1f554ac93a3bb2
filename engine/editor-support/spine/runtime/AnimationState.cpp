/*
 * Plays animations on numbered tracks, mixing from one to the next and reporting events to a
 * listener. Each track holds a current entry with two lists: next leads to entries waiting their
 * turn, mixingFrom to entries still fading out. update() moves time and switches entries, then
 * apply() poses the skeleton from them. Nothing calls the listener or deletes a replaced entry
 * directly: both are queued, and drain() handles them in order once the tracks are consistent
 * again.
 */
#include "editor-support/spine/runtime/AnimationState.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/Animation.h"
#include "editor-support/spine/runtime/AnimationStateData.h"

#include <algorithm>
#include <cmath>

namespace spine {

AnimationState::AnimationState(AnimationStateData* data) : _data(data) {}

// Deletes entries without telling the listener. An entry is reached by exactly one way: the
// waiting list, the fading chain that starts at the current entry, or a Dispose event not yet
// handled.
AnimationState::~AnimationState()
{
    for (spTrackEntry* current : _tracks) {
        if (!current)
            continue;
        for (spTrackEntry* queued = current->next; queued;) {
            spTrackEntry* following = queued->next;
            delete queued;
            queued = following;
        }
        for (spTrackEntry* entry = current; entry;) {
            spTrackEntry* from = entry->mixingFrom;
            delete entry;
            entry = from;
        }
    }
    // Entries already detached and waiting for their dispose event.
    for (const QueuedEvent& q : _queue)
        if (q.type == EventType::Dispose)
            delete q.entry;
}

bool AnimationState::acceptTrack(int trackIndex, Animation* animation, const char* operation) const
{
    // The upper limit also bounds the track array, which grows to the index asked for.
    if (trackIndex < 0 || trackIndex >= kMaxTracks) {
        e2d::log("Animation state: %s refused: track %d is outside 0..%d", operation, trackIndex, kMaxTracks - 1);
        return false;
    }
    if (!animation) {
        e2d::log("Animation state: %s refused: no animation given", operation);
        return false;
    }
    return true;
}

spTrackEntry* AnimationState::newEntry(int trackIndex, Animation* animation, bool loop, const spTrackEntry* last) const
{
    auto* entry = new spTrackEntry();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    entry->animationEnd = animation->getDuration();
    // The mix time depends on the pair of animations. With no previous entry or no mix data it is
    // 0, which switches at once.
    entry->mixDuration = last && _data ? _data->getMix(last->animation, animation) : 0.0f;
    return entry;
}

spTrackEntry* AnimationState::setAnimation(int trackIndex, Animation* animation, bool loop)
{
    if (!acceptTrack(trackIndex, animation, "setting an animation"))
        return nullptr;
    if (static_cast<std::size_t>(trackIndex) >= _tracks.size())
        _tracks.resize(static_cast<std::size_t>(trackIndex) + 1, nullptr);
    spTrackEntry* current = _tracks[static_cast<std::size_t>(trackIndex)];
    if (current) {
        // A new animation replaces the waiting ones too. They never started, so they get a Dispose
        // event but no Interrupt or End.
        disposeQueue(current);
        current->next = nullptr;
    }
    spTrackEntry* entry = newEntry(trackIndex, animation, loop, current);
    setCurrent(trackIndex, entry);
    drain();
    return entry;
}

spTrackEntry* AnimationState::addAnimation(int trackIndex, Animation* animation, bool loop, float delay)
{
    if (!acceptTrack(trackIndex, animation, "queueing an animation"))
        return nullptr;
    if (!std::isfinite(delay)) {
        e2d::log("Animation state: queueing '%s' refused: the delay is not finite", animation->getName().c_str());
        return nullptr;
    }
    if (static_cast<std::size_t>(trackIndex) >= _tracks.size())
        _tracks.resize(static_cast<std::size_t>(trackIndex) + 1, nullptr);
    spTrackEntry* last = _tracks[static_cast<std::size_t>(trackIndex)];
    while (last && last->next)
        last = last->next;
    spTrackEntry* entry = newEntry(trackIndex, animation, loop, last);
    // An empty track has nothing to wait for, so the entry starts now and the delay is not used.
    if (!last) {
        setCurrent(trackIndex, entry);
        drain();
        return entry;
    }
    if (delay <= 0.0f) {
        // Counted back from the end of the previous animation (the end of
        // its running loop when it loops), less the mix.
        const float duration = last->animationEnd - last->animationStart;
        float end = duration;
        // Rounds up to the end of the loop now running: a 2 second loop at track time 4.5 gives 2
        // * ceil(2.25) = 6. With delay 0 and a mix of 0.2 the next entry then starts at 5.8.
        if (last->loop && duration > 0.0f && last->trackTime > 0.0f)
            end = duration * std::ceil(last->trackTime / duration);
        delay = std::max(0.0f, end + delay - entry->mixDuration);
    }
    // Measured on the previous entry's track time, which update() compares it with.
    entry->delay = delay;
    last->next = entry;
    return entry;
}

// Makes entry the current one and queues the events in the order Interrupt, End, Dispose if there
// is no mix, then Start. With a mix the old entry lives on as mixingFrom, and its Dispose follows
// when the mix is over. Callers must drain() afterwards.
void AnimationState::setCurrent(int trackIndex, spTrackEntry* entry)
{
    spTrackEntry*& slot = _tracks[static_cast<std::size_t>(trackIndex)];
    spTrackEntry* old = slot;
    slot = entry;
    if (old) {
        queue(EventType::Interrupt, old);
        queue(EventType::End, old);
        old->next = nullptr;
        if (entry->mixDuration > 0.0f) {
            entry->mixingFrom = old;
            entry->mixTime = 0.0f;
        } else {
            disposeChain(old);
        }
    }
    queue(EventType::Start, entry);
}

void AnimationState::update(float delta)
{
    // Scaled once for the whole state; each entry's own time scale is applied on top.
    delta *= timeScale;
    for (std::size_t i = 0; i < _tracks.size(); ++i) {
        spTrackEntry* current = _tracks[i];
        if (!current)
            continue;
        current->trackTime += delta * current->timeScale;
        spTrackEntry* next = current->next;
        if (next && current->trackTime >= next->delay) {
            // The time the previous entry ran past the delay carries over.
            const float over =
                current->timeScale > 0.0f ? (current->trackTime - next->delay) / current->timeScale : 0.0f;
            // Unlinked before the switch, since next is about to become the current entry and must
            // not also be found on the waiting list.
            current->next = nullptr;
            next->trackTime = over * next->timeScale;
            next->mixTime = over;
            setCurrent(static_cast<int>(i), next);
            if (next->mixingFrom && next->mixTime >= next->mixDuration) {
                disposeChain(next->mixingFrom);
                next->mixingFrom = nullptr;
            }
            // The old entry's time has already moved, so the mix starts advancing with the next
            // update.
            continue;
        }
        if (current->mixingFrom)
            updateMixingFrom(current, delta);
    }
    drain();
}

// Walks to the oldest entry first, so that every fading entry keeps playing while it is mixed out.
// When a mix is complete the incoming entry covers everything behind it, and the whole rest of the
// chain is disposed of.
void AnimationState::updateMixingFrom(spTrackEntry* entry, float delta)
{
    spTrackEntry* from = entry->mixingFrom;
    if (from->mixingFrom)
        updateMixingFrom(from, delta);
    from->trackTime += delta * from->timeScale;
    entry->mixTime += delta;
    if (entry->mixTime >= entry->mixDuration) {
        disposeChain(from);
        entry->mixingFrom = nullptr;
    }
}

void AnimationState::apply(Skeleton& skeleton)
{
    // Whatever any track keys starts from the setup pose, so a layer's
    // weight always blends against the same base.
    for (spTrackEntry* current : _tracks)
        resetChain(skeleton, current);
    bool base = true;
    for (spTrackEntry* current : _tracks) {
        if (!current)
            continue;
        // The first track in use blends from the setup pose, and the ones above blend toward their
        // values from the pose reached so far.
        applyEntry(skeleton, current, 1.0f, base ? MixMode::FromSetup : MixMode::TowardCurrent, true);
        base = false;
    }
    drain();
}

void AnimationState::resetChain(Skeleton& skeleton, const spTrackEntry* entry) const
{
    for (; entry; entry = entry->mixingFrom)
        entry->animation->resetToSetupPose(skeleton);
}

// Applies the outgoing entries first and the entry itself over them, sharing the weight. With
// mixTime 0.1 of mixDuration 0.4 the mix is 0.25: the outgoing entry gets 0.75 of the weight and
// this one 0.25.
void AnimationState::applyEntry(Skeleton& skeleton, spTrackEntry* entry, float weight, MixMode mode, bool applyDiscrete)
{
    float own = weight;
    if (entry->mixingFrom) {
        const float mix = entry->mixDuration > 0.0f ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1.0f;
        // The outgoing entry keeps its attachments and draw order while it
        // still weighs more than the incoming one.
        applyEntry(skeleton, entry->mixingFrom, weight * (1.0f - mix), mode, applyDiscrete && mix < 0.5f);
        own = weight * mix;
    }
    // Cleared only after the recursive call, which fills the same list for the outgoing entry.
    _firedEvents.clear();
    entry->animation->apply(skeleton, entry->trackLast, entry->trackTime, entry->loop, &_firedEvents,
                            own * entry->alpha, mode, applyDiscrete);
    // Queued rather than delivered now, so listeners run when all tracks have been applied.
    for (spEvent* event : _firedEvents)
        queue(EventType::Event, entry, event);
    queueCompletion(entry);
    // Moved last, since both the timelines and queueCompletion() need the time of the previous
    // apply.
    entry->trackLast = entry->trackTime;
}

void AnimationState::queueCompletion(spTrackEntry* entry)
{
    const float duration = entry->animationEnd - entry->animationStart;
    const float last = entry->trackLast;
    const float now = entry->trackTime;
    bool complete = false;
    if (duration <= 0.0f) {
        // An animation without length completes on its first apply, while trackLast is still
        // negative, and not again.
        complete = last < 0.0f;
    } else if (entry->loop) {
        // Compares the number of whole loops done: with duration 2, going from 1.9 to 2.1 changes
        // it from 0 to 1. A step over several loops still reports one completion. The max() keeps
        // a negative trackLast from counting as an earlier loop.
        complete = std::floor(std::max(last, 0.0f) / duration) < std::floor(now / duration);
    } else {
        // True only for the step that crosses the end, so an entry left standing there does not
        // report again.
        complete = last < duration && now >= duration;
    }
    if (complete)
        queue(EventType::Complete, entry);
}

void AnimationState::clearTrack(int trackIndex)
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= _tracks.size())
        return;
    spTrackEntry* current = _tracks[static_cast<std::size_t>(trackIndex)];
    if (!current)
        return;
    // The track is emptied before any event goes out, so a listener that sets a new animation on
    // it finds it free.
    _tracks[static_cast<std::size_t>(trackIndex)] = nullptr;
    queue(EventType::End, current);
    disposeQueue(current);
    current->next = nullptr;
    disposeChain(current);
    drain();
}

void AnimationState::clearTracks()
{
    const bool wasDraining = _draining;
    // Holds back the drain() inside clearTrack(), so listeners run only when all tracks are empty.
    // Restoring the old value matters when a listener made this call: the drain() already running
    // then handles the new events.
    _draining = true;
    for (std::size_t i = 0; i < _tracks.size(); ++i)
        clearTrack(static_cast<int>(i));
    _draining = wasDraining;
    drain();
}

spTrackEntry* AnimationState::getCurrent(int trackIndex) const
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= _tracks.size())
        return nullptr;
    return _tracks[static_cast<std::size_t>(trackIndex)];
}

// Only queues the entries; drain() deletes them after the listener has seen the Dispose event. The
// link is read before it is cut, so that a disposed entry no longer leads to the others.
void AnimationState::disposeChain(spTrackEntry* entry)
{
    while (entry) {
        spTrackEntry* from = entry->mixingFrom;
        entry->mixingFrom = nullptr;
        queue(EventType::Dispose, entry);
        entry = from;
    }
}

void AnimationState::disposeQueue(spTrackEntry* entry)
{
    for (spTrackEntry* queued = entry->next; queued;) {
        spTrackEntry* following = queued->next;
        queued->next = nullptr;
        queue(EventType::Dispose, queued);
        queued = following;
    }
}

void AnimationState::queue(EventType type, spTrackEntry* entry, spEvent* event)
{
    _queue.push_back(QueuedEvent{type, entry, event});
}

void AnimationState::drain()
{
    // A listener that changes tracks comes back here while the loop below is running. Its events
    // are already in the queue, and that loop will reach them.
    if (_draining)
        return;
    _draining = true;
    // Listeners may queue more (by setting animations): index, not iterate.
    for (std::size_t i = 0; i < _queue.size(); ++i) {
        // A copy, because a listener may add events and so move the queue's storage.
        const QueuedEvent q = _queue[i];
        if (listener)
            listener(this, q.type, q.entry, q.event);
        // The entry is deleted after its listener call, so pointers to it must not be used once
        // its Dispose event has been delivered.
        if (q.type == EventType::Dispose)
            delete q.entry;
    }
    _queue.clear();
    _draining = false;
}

} // namespace spine
