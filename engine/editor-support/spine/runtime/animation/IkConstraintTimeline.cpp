/*
 * Poses one inverse-kinematics constraint from two sources that share a frame index: the sampled
 * mix and softness, which are blended by alpha, and the per-key flags, which switch without
 * blending. The sampled pair is written first. The flags are then taken from the key in force,
 * unless the animation is mixing out.
 */
#include "editor-support/spine/runtime/animation/IkConstraintTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>

namespace spine {

void IkConstraintTimeline::setFlags(int frame, int bendDirection, bool compress, bool stretch)
{
    Flags& flags = _flags[static_cast<std::size_t>(frame)];
    flags.bendDirection = bendDirection;
    flags.compress = compress;
    flags.stretch = stretch;
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                                 MixBlend blend, MixDirection direction) const
{
    IkConstraint& constraint = *skeleton.getIkConstraints()[static_cast<std::size_t>(_constraintIndex)];
    if (!constraint.active)
        return;
    const IkConstraintData& setup = constraint.data;
    float value[2];
    if (!sample(time, value)) {
        // Setup ignores alpha here and resets the whole constraint. First only eases mix and
        // softness back, and Replace and Add leave the constraint as it is.
        if (blend == MixBlend::Setup) {
            constraint.setToSetupPose();
        } else if (blend == MixBlend::First) {
            constraint.mix += (setup.mix - constraint.mix) * alpha;
            constraint.softness += (setup.softness - constraint.softness) * alpha;
            // These cannot be partly applied, so they return to setup at once, however small alpha
            // is.
            constraint.bendDirection = setup.bendDirection;
            constraint.compress = setup.compress;
            constraint.stretch = setup.stretch;
        }
        return;
    }
    if (blend == MixBlend::Setup) {
        // Starts from the setup value, so the previous pose has no influence: setup mix 1, key 0
        // and alpha 0.25 give 0.75.
        constraint.mix = setup.mix + (value[0] - setup.mix) * alpha;
        constraint.softness = setup.softness + (value[1] - setup.softness) * alpha;
    } else {
        constraint.mix += (value[0] - constraint.mix) * alpha;
        constraint.softness += (value[1] - constraint.softness) * alpha;
    }
    // An outgoing animation does not apply its keyed flags. Setup restores the constraint's own,
    // and the other blends keep what is already there.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) {
            constraint.bendDirection = setup.bendDirection;
            constraint.compress = setup.compress;
            constraint.stretch = setup.stretch;
        }
        return;
    }
    // The key at or before time; sample found one.
    int frame = 0;
    const int count = getFrameCount();
    // Stops at the last key not later than time: with keys at 0, 1 and 2, time 1.5 gives frame 1,
    // and times past the end stay on frame 2.
    while (frame + 1 < count && keyTime(frame + 1) <= time)
        ++frame;
    const Flags& flags = _flags[static_cast<std::size_t>(frame)];
    constraint.bendDirection = flags.bendDirection;
    constraint.compress = flags.compress;
    constraint.stretch = flags.stretch;
}

} // namespace spine
