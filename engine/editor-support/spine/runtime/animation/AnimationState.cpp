/*
 * Plays animations on numbered tracks and cross-fades them by keeping outgoing entries linked
 * behind the incoming one through mixingFrom. Each update advances the times, starts queued
 * entries and retires finished mixes; apply then poses the skeleton from the lowest track up, the
 * oldest entry of a chain first, and stages the times that the next update takes over. Changing a
 * chain sets a flag that makes the next apply work out afresh how each timeline blends. Events
 * collect in a queue that drain hands to the listener, and drain deletes an entry once its Dispose
 * event is delivered, so entry pointers must not be kept beyond that.
 */
#include "editor-support/spine/runtime/animation/AnimationState.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/animation/AttachmentTimeline.h"
#include "editor-support/spine/runtime/animation/RotateTimeline.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace spine {

namespace {

// How one timeline of an entry is applied while the entry mixes out.
enum TimelineMode : unsigned char {
    // A lower entry of the chain keys the property first: blend onto it.
    Subsequent,
    // The first to key it: mix out toward the setup pose.
    First,
    // The entry mixing in keys it too: hold this entry's pose under it.
    HoldSubsequent,
    // Held as above, but nothing before it keyed the property, so it starts from the setup pose.
    HoldFirst,
    // Held, but released as a later entry that does not key it mixes in.
    HoldMix,
};

// A slot's attachment state against the state's counter (see apply): set
// this apply but not keyed, so back to the setup attachment after it; keyed.
constexpr int kShowSetup = 1;
// Equals the counter's step, so marks from one apply are never above the counter in the next. With
// the counter at 4 the marks are 5 and 6; it then moves to 6 and both count as old.
constexpr int kKeyed = 2;

// Maps track time into the animation's range. Looping over 1 to 3, a track time of 5 gives fmod(5,
// 2) + 1 = 2; without looping it stops at 3.
float animationTime(const spTrackEntry& entry)
{
    if (entry.loop) {
        const float duration = entry.animationEnd - entry.animationStart;
        // An empty range would make fmod return NaN.
        if (duration == 0.0f)
            return entry.animationStart;
        return std::fmod(entry.trackTime, duration) + entry.animationStart;
    }
    return std::min(entry.trackTime + entry.animationStart, entry.animationEnd);
}

// Zero must give zero: applyRotation adds whole turns by the sign of the last total, so a first
// turn of -30 stays -30 instead of becoming 330.
float signOf(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

} // namespace

// The data is not owned and may be null, in which case new entries get a mix duration of 0.
AnimationState::AnimationState(AnimationStateData* data) : _data(data) {}

// Deletes entries directly, so the listener hears nothing about them.
AnimationState::~AnimationState()
{
    for (spTrackEntry* current : _tracks) {
        if (!current)
            continue;
        // Queued entries hang off the current entry alone, as setCurrent cuts next on an entry
        // that starts mixing out.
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

// Must pass before track() is called, where a negative index would turn into a huge size.
bool AnimationState::acceptTrack(int trackIndex, Animation* animation, const char* operation) const
{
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

// Grows the list on demand with empty tracks. The reference lasts only until a higher index makes
// the list grow again.
spTrackEntry*& AnimationState::track(int trackIndex)
{
    if (static_cast<std::size_t>(trackIndex) >= _tracks.size())
        _tracks.resize(static_cast<std::size_t>(trackIndex) + 1, nullptr);
    return _tracks[static_cast<std::size_t>(trackIndex)];
}

spTrackEntry* AnimationState::newEntry(int trackIndex, Animation* animation, bool loop, const spTrackEntry* last) const
{
    auto* entry = new spTrackEntry();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    entry->animationEnd = animation->getDuration();
    // The mix time depends on the pair of animations; with nothing before this entry it starts
    // without a mix.
    entry->mixDuration = last && _data ? _data->getMix(last->animation, animation) : 0.0f;
    return entry;
}

// Replaces whatever plays on the track and drops everything queued behind it. The entry is
// returned after the listener has run.
spTrackEntry* AnimationState::setAnimation(int trackIndex, Animation* animation, bool loop)
{
    if (!acceptTrack(trackIndex, animation, "setting an animation"))
        return nullptr;
    spTrackEntry*& slot = track(trackIndex);
    spTrackEntry* current = slot;
    bool interrupt = true;
    if (current) {
        disposeNext(current);
        if (current->nextTrackLast == -1.0f) {
            // Never applied: drop it and mix from what it was mixing from.
            spTrackEntry* under = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (under)
                under->mixingTo = nullptr;
            // setCurrent reads the slot again, so this makes the new entry mix from the one
            // underneath, or from nothing.
            slot = under;
            queue(EventType::Interrupt, current);
            queueEnd(current);
            current = under;
            // The entry underneath already got its Interrupt event when the dropped one replaced
            // it.
            interrupt = false;
        }
    }
    spTrackEntry* entry = newEntry(trackIndex, animation, loop, current);
    setCurrent(trackIndex, entry, interrupt);
    // Runs last, when the track is consistent again, because a listener may call back into this
    // object.
    drain();
    return entry;
}

// Appends to the end of the track's queue, or starts the entry at once on an empty track, where a
// positive delay still holds it back.
spTrackEntry* AnimationState::addAnimation(int trackIndex, Animation* animation, bool loop, float delay)
{
    if (!acceptTrack(trackIndex, animation, "queueing an animation"))
        return nullptr;
    if (!std::isfinite(delay)) {
        e2d::log("Animation state: queueing '%s' refused: the delay is not finite", animation->getName().c_str());
        return nullptr;
    }
    spTrackEntry* last = track(trackIndex);
    while (last && last->next)
        last = last->next;
    spTrackEntry* entry = newEntry(trackIndex, animation, loop, last);
    if (!last) {
        entry->delay = std::max(0.0f, delay);
        setCurrent(trackIndex, entry, true);
        drain();
        return entry;
    }
    last->next = entry;
    // A delay of zero or less counts from the end of the previous entry's current loop, less the
    // mix time. Looping with duration 2 at track time 5 and a mix of 0.25, a delay of 0 becomes 2
    // * (1 + 2) - 0.25 = 5.75.
    if (delay <= 0.0f) {
        const float duration = last->animationEnd - last->animationStart;
        if (duration != 0.0f) {
            if (last->loop)
                delay += duration * (1.0f + std::floor(last->trackTime / duration));
            else
                delay += std::max(duration, last->trackTime);
            delay -= _data ? _data->getMix(last->animation, animation) : 0.0f;
        } else {
            // With no duration there is no end to wait for, so the entry is due at the track time
            // already reached.
            delay = last->trackTime;
        }
    }
    entry->delay = delay;
    return entry;
}

// Makes the entry current and links the old one behind it as the source of the mix. It only queues
// events; the caller has to drain them.
void AnimationState::setCurrent(int trackIndex, spTrackEntry* entry, bool interrupt)
{
    spTrackEntry*& slot = track(trackIndex);
    spTrackEntry* from = slot;
    slot = entry;
    if (from) {
        if (interrupt)
            queue(EventType::Interrupt, from);
        from->next = nullptr;
        entry->mixingFrom = from;
        from->mixingTo = entry;
        entry->mixTime = 0.0f;
        // The interrupted mix stays at the weight it had reached.
        if (from->mixingFrom && from->mixDuration > 0.0f)
            entry->interruptAlpha *= std::min(1.0f, from->mixTime / from->mixDuration);
        // Mixing out starts its own rotation routes.
        from->timelinesRotation.clear();
    }
    queue(EventType::Start, entry);
    _animationsChanged = true;
}

void AnimationState::update(float delta)
{
    delta *= timeScale;
    for (std::size_t i = 0; i < _tracks.size(); ++i) {
        spTrackEntry* current = _tracks[i];
        if (!current)
            continue;
        // Takes over the times staged by the last apply; they open the window in which events fire
        // next.
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0.0f) {
            current->delay -= currentDelta;
            if (current->delay > 0.0f)
                continue;
            // Only the time left after the delay counts: a delay of 0.1 and a step of 0.25 leave
            // 0.15.
            currentDelta = -current->delay;
            current->delay = 0.0f;
        }
        if (spTrackEntry* next = current->next) {
            // The delay counts on the previous entry's track time; the time
            // it ran past the delay carries over to the next entry.
            const float nextTime = current->trackLast - next->delay;
            // At time scales of 1, a trackLast of 2.1, a delay of 2 and a step of 0.1 give
            // nextTime 0.1, and the next entry starts at 0.2.
            if (nextTime >= 0.0f) {
                next->delay = 0.0f;
                next->trackTime +=
                    current->timeScale == 0.0f ? 0.0f : (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                setCurrent(static_cast<int>(i), next, true);
                // This branch skips updateMixingFrom, so the mix times of the whole chain advance
                // here, including the one setCurrent just set to 0.
                for (spTrackEntry* entry = next; entry->mixingFrom; entry = entry->mixingFrom)
                    entry->mixTime += delta;
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom) {
            // Because trackLast is tested and not trackTime, the entry is first applied once past
            // its end, at weight 0, which lets go of what it keyed.
            _tracks[i] = nullptr;
            queueEnd(current);
            continue;
        }
        if (current->mixingFrom && updateMixingFrom(current, delta)) {
            // Every mix of the chain is over.
            spTrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (from)
                from->mixingTo = nullptr;
            // Held entries never fade to zero by themselves, so they can still be linked here and
            // are ended together.
            while (from) {
                spTrackEntry* under = from->mixingFrom;
                from->mixingFrom = nullptr;
                queueEnd(from);
                from = under;
            }
        }
        current->trackTime += currentDelta;
    }
    drain();
}

// Advances the mixes behind an entry and returns true once all of them are over. Finished entries
// are unlinked on the way.
bool AnimationState::updateMixingFrom(spTrackEntry* to, float delta)
{
    spTrackEntry* from = to->mixingFrom;
    if (!from)
        return true;
    // Older mixes go first, so the result already covers everything deeper in the chain.
    const bool finished = updateMixingFrom(from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // The outgoing entry must have been applied at least once at the end of
    // the mix, and have faded out entirely unless the mix takes no time.
    if (to->mixTime > 0.0f && to->mixTime >= to->mixDuration) {
        if (from->totalAlpha == 0.0f || to->mixDuration == 0.0f) {
            // Takes the finished entry out of the middle of the chain, joining its neighbours. Its
            // interruptAlpha moves on too, as the entry behind it is now scaled by this one.
            to->mixingFrom = from->mixingFrom;
            if (from->mixingFrom)
                from->mixingFrom->mixingTo = to;
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom = nullptr;
            from->mixingTo = nullptr;
            queueEnd(from);
        }
        // An entry that is still held stays linked while older mixes run; once those are over,
        // true lets update end it.
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta;
    return false;
}

void AnimationState::apply(Skeleton& skeleton)
{
    // Must come before any entry is applied, since the loops below index timelineMode by timeline.
    if (_animationsChanged)
        computeTimelineModes();
    for (std::size_t i = 0; i < _tracks.size(); ++i) {
        spTrackEntry* current = _tracks[i];
        if (!current || current->delay > 0.0f)
            continue;
        const MixBlend blend = i == 0 ? MixBlend::First : current->mixBlend;
        float mix = current->alpha;
        // The outgoing entries are posed first, so that this one blends over them. The factor
        // returned is how far the mix has come.
        if (current->mixingFrom)
            mix *= applyMixingFrom(current, skeleton, blend);
        else if (current->trackTime >= current->trackEnd && !current->next)
            mix = 0.0f;

        const float last = current->animationLast;
        const float time = animationTime(*current);
        const auto& timelines = current->animation->getTimelines();
        // Full weight on the lowest track and additive blending need neither timeline modes nor
        // stored rotation routes, so the timelines are applied directly.
        if ((i == 0 && mix == 1.0f) || blend == MixBlend::Add) {
            for (const auto& timeline : timelines) {
                if (timeline->getKind() == TimelineKind::Attachment)
                    applyAttachment(static_cast<const AttachmentTimeline&>(*timeline), skeleton, time, blend, true);
                else
                    timeline->apply(skeleton, last, time, &_firedEvents, mix, blend, MixDirection::In);
            }
        } else {
            // Each timeline has two floats, the total turn and the last difference, at t * 2 and t
            // * 2 + 1. An empty vector marks the first frame.
            const bool firstFrame = current->timelinesRotation.empty();
            if (firstFrame)
                current->timelinesRotation.assign(timelines.size() * 2, 0.0f);
            for (std::size_t t = 0; t < timelines.size(); ++t) {
                const Timeline& timeline = *timelines[t];
                // Nothing mixes a current entry out, so its mode is either Subsequent or First;
                // the latter starts from the setup pose.
                const MixBlend timelineBlend = current->timelineMode[t] == Subsequent ? blend : MixBlend::Setup;
                if (timeline.getKind() == TimelineKind::Rotate)
                    applyRotation(timeline, skeleton, time, mix, timelineBlend, current->timelinesRotation, t * 2,
                                  firstFrame);
                else if (timeline.getKind() == TimelineKind::Attachment)
                    applyAttachment(static_cast<const AttachmentTimeline&>(timeline), skeleton, time, blend, true);
                else
                    timeline.apply(skeleton, last, time, &_firedEvents, mix, timelineBlend, MixDirection::In);
            }
        }
        queueEvents(current, time);
        // The list is shared by all entries, so leftovers would be reported again for the next
        // one.
        _firedEvents.clear();
        // Staged only. A second apply without an update in between would use the same window and
        // fire the same events again.
        current->nextAnimationLast = time;
        current->nextTrackLast = current->trackTime;
    }
    // Slots an entry showed an attachment on without keying it (one mixing
    // out, or one before its first key), that no entry keyed.
    const int showSetup = _unkeyedState + kShowSetup;
    for (Slot* slot : skeleton.getSlots())
        if (slot->attachmentState == showSetup)
            slot->setAttachmentToSetupPose(skeleton);
    // A new counter each apply spares clearing every slot's state.
    if (_unkeyedState >= INT_MAX - 2 * kKeyed) {
        _unkeyedState = 0;
        for (Slot* slot : skeleton.getSlots())
            slot->attachmentState = 0;
    } else {
        _unkeyedState += kKeyed;
    }
    drain();
}

// Poses the entry mixing out into the given one and returns the mix from 0 to 1, by which the
// caller scales the incoming entry.
float AnimationState::applyMixingFrom(spTrackEntry* to, Skeleton& skeleton, MixBlend blend)
{
    spTrackEntry* from = to->mixingFrom;
    // The oldest entry goes first; each younger one is then laid over it.
    if (from->mixingFrom)
        applyMixingFrom(from, skeleton, blend);

    float mix = 1.0f;
    if (to->mixDuration == 0.0f) {
        // A mix of no time: one frame that undoes what the outgoing entry
        // keyed.
        if (blend == MixBlend::First)
            blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to->mixTime / to->mixDuration);
        if (blend != MixBlend::First)
            blend = from->mixBlend;
    }
    // With a threshold of 0.5, events are collected while the mix is below 0.5 and dropped from
    // then on.
    std::vector<spEvent*>* events = mix < from->eventThreshold ? &_firedEvents : nullptr;
    const bool attachments = mix < from->attachmentThreshold;
    const bool drawOrder = mix < from->drawOrderThreshold;
    const float last = from->animationLast;
    const float time = animationTime(*from);
    const auto& timelines = from->animation->getTimelines();
    // interruptAlpha carries the weight at which an earlier mix was cut off. With alpha 1,
    // interruptAlpha 0.5 and a mix of 0.25, alphaHold is 0.5 and alphaMix 0.375.
    const float alphaHold = from->alpha * to->interruptAlpha;
    const float alphaMix = alphaHold * (1.0f - mix);

    if (blend == MixBlend::Add) {
        for (const auto& timeline : timelines)
            timeline->apply(skeleton, last, time, events, alphaMix, blend, MixDirection::Out);
    } else {
        const bool firstFrame = from->timelinesRotation.empty();
        if (firstFrame)
            from->timelinesRotation.assign(timelines.size() * 2, 0.0f);
        // Summed anew each time; updateMixingFrom reads it to see whether the entry has faded out.
        from->totalAlpha = 0.0f;
        for (std::size_t t = 0; t < timelines.size(); ++t) {
            const Timeline& timeline = *timelines[t];
            const TimelineKind kind = timeline.getKind();
            MixDirection direction = MixDirection::Out;
            MixBlend timelineBlend = MixBlend::Setup;
            float alpha = 0.0f;
            switch (from->timelineMode[t]) {
            case Subsequent:
                // Draw order cannot be weighted, so past its threshold it is skipped altogether.
                if (!drawOrder && kind == TimelineKind::DrawOrder)
                    continue;
                timelineBlend = blend;
                alpha = alphaMix;
                break;
            case First:
                alpha = alphaMix;
                break;
            case HoldSubsequent:
                timelineBlend = blend;
                // Full weight avoids a dip when both entries key the same pose. With a setup
                // rotation of 0 and both at 10 degrees, halfway through the mix fading would give
                // 5 and then 7.5; holding keeps 10.
                alpha = alphaHold;
                break;
            case HoldFirst:
                alpha = alphaHold;
                break;
            default: {
                const spTrackEntry* holdMix = from->timelineHoldMix[t];
                // Fades with the later entry's mix: 0.2 into a mix of 0.5 leaves 0.6 of the held
                // weight. Without a duration it is released at once.
                const float released =
                    holdMix->mixDuration > 0.0f ? std::max(0.0f, 1.0f - holdMix->mixTime / holdMix->mixDuration) : 0.0f;
                alpha = alphaHold * released;
                break;
            }
            }
            from->totalAlpha += alpha;
            if (kind == TimelineKind::Rotate) {
                applyRotation(timeline, skeleton, time, alpha, timelineBlend, from->timelinesRotation, t * 2,
                              firstFrame);
                continue;
            }
            if (kind == TimelineKind::Attachment) {
                // Shown while mixing out, so that deform keys find the
                // attachment they key; kept only below the threshold.
                applyAttachment(static_cast<const AttachmentTimeline&>(timeline), skeleton, time, timelineBlend,
                                attachments);
                continue;
            }
            // Below the threshold the outgoing draw order is still to be shown, so it is applied
            // as if mixing in.
            if (timelineBlend == MixBlend::Setup && kind == TimelineKind::DrawOrder && drawOrder)
                direction = MixDirection::In;
            timeline.apply(skeleton, last, time, events, alpha, timelineBlend, direction);
        }
    }
    // A mix of no time reports no events for the outgoing entry; whatever was collected is still
    // cleared below.
    if (to->mixDuration > 0.0f)
        queueEvents(from, time);
    _firedEvents.clear();
    from->nextAnimationLast = time;
    from->nextTrackLast = from->trackTime;
    return mix;
}

// Sets the slot's attachment and marks it for the pass at the end of apply. When keyed is false
// the attachment lasts only for this apply, unless another entry keys the slot.
void AnimationState::applyAttachment(const AttachmentTimeline& timeline, Skeleton& skeleton, float time, MixBlend blend,
                                     bool keyed)
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(timeline.getSlotIndex())];
    if (!slot.bone.active)
        return;
    const std::string* name = timeline.nameAt(time);
    // Without a key at this time, these two blends show the setup attachment; the others leave the
    // slot as it is.
    if (!name && (blend == MixBlend::Setup || blend == MixBlend::First))
        name = &slot.data.attachmentName;
    if (name) {
        slot.setAttachment(name->empty() ? nullptr : skeleton.getAttachment(slot.data.index, *name));
        if (keyed)
            slot.attachmentState = _unkeyedState + kKeyed;
    }
    // Marks from earlier applies are not above the counter. A keyed mark from this apply is, so an
    // entry that does not key the slot cannot undo it.
    if (slot.attachmentState <= _unkeyedState)
        slot.attachmentState = _unkeyedState + kShowSetup;
}

// Blends one bone's rotation while remembering its route, so that the bone does not flip to the
// other side when the shorter way changes during a mix.
void AnimationState::applyRotation(const Timeline& timeline, Skeleton& skeleton, float time, float alpha,
                                   MixBlend blend, std::vector<float>& rotations, std::size_t index,
                                   bool firstFrame) const
{
    if (firstFrame)
        rotations[index] = 0.0f;
    // At full weight the target is reached whichever way the bone turns, so the stored route is
    // not needed.
    if (alpha == 1.0f) {
        timeline.apply(skeleton, 0.0f, time, nullptr, 1.0f, blend, MixDirection::In);
        return;
    }
    const auto& rotate = static_cast<const RotateTimeline&>(timeline);
    Bone& bone = *skeleton.getBones()[static_cast<std::size_t>(rotate.getBoneIndex())];
    if (!bone.active)
        return;
    float from = 0.0f, to = 0.0f;
    float angle = 0.0f;
    // With no angle at this time, Setup restores the setup rotation, First eases toward it by the
    // weight, and other blends leave the bone alone.
    if (!rotate.angleAt(time, &angle)) {
        if (blend == MixBlend::Setup) {
            bone.rotation = bone.data.rotation;
            return;
        }
        if (blend != MixBlend::First)
            return;
        from = bone.rotation;
        to = bone.data.rotation;
    } else {
        from = blend == MixBlend::Setup ? bone.data.rotation : bone.rotation;
        to = bone.data.rotation + angle;
    }

    // The shorter way on the first frame; afterwards the turn keeps the
    // direction it took, adding whole turns, unless the difference crosses
    // zero (a crossing at half a turn is not a change of mind).
    const float difference = RotateTimeline::wrapDegrees(to - from);
    float total = 0.0f;
    if (difference == 0.0f) {
        // A zero difference has no direction, so the previous total is kept along with its whole
        // turns.
        total = rotations[index];
    } else {
        float lastTotal = firstFrame ? 0.0f : rotations[index];
        const float lastDifference = firstFrame ? difference : rotations[index + 1];
        const bool positive = difference > 0.0f;
        bool direction = lastTotal >= 0.0f;
        // The limit of 90 tells the two crossings apart. From 10 to -5 is a change of direction,
        // giving a total of -5. From 170 to -170 is the same turn going on, giving -170 + 360 =
        // 190.
        if (signOf(lastDifference) != signOf(difference) && std::fabs(lastDifference) <= 90.0f) {
            // Crossing zero after more than half a turn is a whole loop.
            if (std::fabs(lastTotal) > 180.0f)
                lastTotal += 360.0f * signOf(lastTotal);
            direction = positive;
        }
        // Keeps the whole turns and replaces the partial one: a last total of 400 and a difference
        // of 50 give 50 + 400 - 40 = 410.
        total = difference + lastTotal - std::fmod(lastTotal, 360.0f);
        if (direction != positive)
            total += 360.0f * signOf(lastTotal);
        rotations[index] = total;
    }
    rotations[index + 1] = difference;
    bone.rotation = RotateTimeline::wrapDegrees(from + total * alpha);
}

// Turns the collected events into queue entries with Complete at its proper place among them. It
// depends on trackLast and animationLast still holding the previous application's times.
void AnimationState::queueEvents(spTrackEntry* entry, float time)
{
    const float start = entry->animationStart, end = entry->animationEnd;
    const float duration = end - start;
    const bool wraps = duration > 0.0f;
    const float lastWrapped = wraps ? std::fmod(entry->trackLast, duration) : entry->trackLast;
    std::size_t i = 0;
    const std::size_t n = _firedEvents.size();
    // Events before the end of a loop come before its completion.
    for (; i < n; ++i) {
        spEvent* event = _firedEvents[i];
        // An event earlier than the last position lies past the wrap and waits for Complete. This
        // relies on the list holding the events from the loop's end first.
        if (wraps && event->time < lastWrapped)
            break;
        if (event->time > end)
            continue;
        queue(EventType::Event, entry, event);
    }
    bool complete = false;
    // A smaller remainder means that the loop wrapped: with duration 2, going from 1.8 to 2.3
    // compares 1.8 with 0.3. Without looping, Complete fires only on the step that reaches the
    // end.
    if (entry->loop)
        complete = !wraps || lastWrapped > std::fmod(entry->trackTime, duration);
    else
        complete = time >= end && entry->animationLast < end;
    if (complete)
        queue(EventType::Complete, entry);
    for (; i < n; ++i) {
        spEvent* event = _firedEvents[i];
        if (event->time < start)
            continue;
        queue(EventType::Event, entry, event);
    }
}

void AnimationState::computeTimelineModes()
{
    _animationsChanged = false;
    // One set serves all tracks, so a property keyed on a lower track makes later timelines for it
    // Subsequent.
    _propertyIds.clear();
    // Oldest entry of every chain first, so the first to key a property is
    // the one mixing out the longest.
    for (spTrackEntry* current : _tracks) {
        if (!current)
            continue;
        spTrackEntry* entry = current;
        while (entry->mixingFrom)
            entry = entry->mixingFrom;
        // An additive entry that is mixing out is passed over and claims no properties for itself.
        for (; entry; entry = entry->mixingTo)
            if (!entry->mixingTo || entry->mixBlend != MixBlend::Add)
                computeHold(entry);
    }
}

// Chooses a mode for each timeline. It must run in the order of application, because inserting
// into _propertyIds is what decides who came first.
void AnimationState::computeHold(spTrackEntry* entry)
{
    const spTrackEntry* to = entry->mixingTo;
    const auto& timelines = entry->animation->getTimelines();
    const std::size_t count = timelines.size();
    entry->timelineMode.assign(count, Subsequent);
    entry->timelineHoldMix.assign(count, nullptr);
    // The entry mixing in asks for everything below it to be held, whether or not it keys the same
    // properties.
    if (to && to->holdPrevious) {
        for (std::size_t i = 0; i < count; ++i)
            entry->timelineMode[i] =
                _propertyIds.insert(timelines[i]->getPropertyId()).second ? HoldFirst : HoldSubsequent;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Timeline& timeline = *timelines[i];
        const long long id = timeline.getPropertyId();
        const TimelineKind kind = timeline.getKind();
        if (!_propertyIds.insert(id).second) {
            entry->timelineMode[i] = Subsequent;
        } else if (!to || kind == TimelineKind::Attachment || kind == TimelineKind::DrawOrder ||
                   kind == TimelineKind::Event || !to->animation->hasTimeline(id)) {
            entry->timelineMode[i] = First;
        } else {
            // If A and B key a property and C does not, then in a chain A, B, C entry A is held
            // while B mixes in and fades over C's mix. When all later entries key it, plain
            // holding remains.
            entry->timelineMode[i] = HoldFirst;
            for (spTrackEntry* next = to->mixingTo; next; next = next->mixingTo) {
                if (next->animation->hasTimeline(id))
                    continue;
                // The first later entry that does not key it fades it out
                // over its own mix.
                if (next->mixDuration > 0.0f) {
                    entry->timelineMode[i] = HoldMix;
                    entry->timelineHoldMix[i] = next;
                }
                break;
            }
        }
    }
}

// Ends the current entry and everything mixing out behind it, and disposes of the queue. The
// skeleton keeps its last pose.
void AnimationState::clearTrack(int trackIndex)
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= _tracks.size())
        return;
    spTrackEntry* current = _tracks[static_cast<std::size_t>(trackIndex)];
    if (!current)
        return;
    _tracks[static_cast<std::size_t>(trackIndex)] = nullptr;
    disposeNext(current);
    queueEnd(current);
    for (spTrackEntry* entry = current; entry->mixingFrom;) {
        spTrackEntry* from = entry->mixingFrom;
        entry->mixingFrom = nullptr;
        from->mixingTo = nullptr;
        queueEnd(from);
        entry = from;
    }
    drain();
}

// Holds events back until all tracks are empty, so a listener does not run halfway through. Called
// from within a listener, it leaves delivery to the outer drain.
void AnimationState::clearTracks()
{
    const bool wasDraining = _draining;
    _draining = true;
    for (std::size_t i = 0; i < _tracks.size(); ++i)
        clearTrack(static_cast<int>(i));
    _draining = wasDraining;
    drain();
}

// Returns null for an index out of range as well as for an empty track.
spTrackEntry* AnimationState::getCurrent(int trackIndex) const
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= _tracks.size())
        return nullptr;
    return _tracks[static_cast<std::size_t>(trackIndex)];
}

// Queued entries never started, so they get Dispose without End.
void AnimationState::disposeNext(spTrackEntry* entry)
{
    for (spTrackEntry* queued = entry->next; queued;) {
        spTrackEntry* following = queued->next;
        queued->next = nullptr;
        queue(EventType::Dispose, queued);
        queued = following;
    }
    entry->next = nullptr;
}

// End has to precede Dispose, which deletes the entry. Removing one can also make another the
// first to key a property, hence the flag.
void AnimationState::queueEnd(spTrackEntry* entry)
{
    queue(EventType::End, entry);
    queue(EventType::Dispose, entry);
    _animationsChanged = true;
}

void AnimationState::queue(EventType type, spTrackEntry* entry, spEvent* event)
{
    _queue.push_back(QueuedEvent{type, entry, event});
}

// A call made from within a listener returns at once, and the outer loop delivers what it queued,
// in order.
void AnimationState::drain()
{
    if (_draining)
        return;
    _draining = true;
    // Listeners may queue more (by setting animations): index, not iterate.
    for (std::size_t i = 0; i < _queue.size(); ++i) {
        // A copy, because a listener that queues more may make the vector reallocate.
        const QueuedEvent q = _queue[i];
        if (listener)
            listener(this, q.type, q.entry, q.event);
        // Deleted only after the listener has seen the entry for the last time.
        if (q.type == EventType::Dispose)
            delete q.entry;
    }
    _queue.clear();
    _draining = false;
}

} // namespace spine
