#pragma once
// One animated property of a skeleton, keyed over time.
//
// How a timeline's value meets the pose already there (the blend):
// - Setup: the value replaces the setup pose, weighted by alpha against it;
// - First: the lowest layer that keys the property: like Replace, but before
//   the first key it moves the property back toward its setup pose;
// - Replace: the pose moves toward the value by alpha;
// - Add: the value's change from the setup pose is added, times alpha.
// The direction says whether the animation is mixing in or out: an outgoing
// animation with the Setup blend puts attachments and the draw order back to
// the setup pose instead of keying them.

#include <vector>

namespace spine {

class Skeleton;
struct spEvent;

enum class MixBlend : unsigned char {
    Setup,
    First,
    Replace,
    Add,
};

enum class MixDirection : unsigned char {
    In,
    Out,
};

// What a timeline keys. With the index of its bone, slot or constraint it
// names the property, so that two animations keying the same one can be
// told apart from the ones keying different ones.
enum class TimelineKind : int {
    Rotate,
    Translate,
    Scale,
    Shear,
    Attachment,
    Color,
    Deform,
    Event,
    DrawOrder,
    IkConstraint,
    TransformConstraint,
    PathConstraintPosition,
    PathConstraintSpacing,
    PathConstraintMix,
    TwoColor,
};

class Timeline {
public:
    virtual ~Timeline() = default;

    // Poses the skeleton at time. lastTime is the time of the previous
    // application (-1 before the first); events receives the events keyed in
    // (lastTime, time] when it is not null.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
                       MixBlend blend, MixDirection direction) const = 0;
    virtual TimelineKind getKind() const = 0;
    // The bone, slot or constraint keyed (0 for the draw order and events).
    virtual int getTargetIndex() const { return 0; }
    // The kind and target together; deform timelines also name their
    // attachment (see DeformTimeline).
    virtual long long getPropertyId() const
    {
        return (static_cast<long long>(getKind()) << 40) + static_cast<long long>(getTargetIndex());
    }
    // The time of the last key.
    virtual float getDuration() const = 0;
};

} // namespace spine
