#pragma once
// The setup of an inverse-kinematics constraint: one bone, or a parent and
// its child, turned so that the chain reaches toward a target bone.

#include "editor-support/spine/runtime/data/ConstraintData.h"

namespace spine {

// Its bones: one bone, or a parent and its direct child.
struct IkConstraintData : ConstraintData {
    // 1 or -1: which way a two-bone chain bends.
    int bendDirection = 1;
    // A single bone shrinks (compress) or grows (stretch) along its length
    // to reach the target; a chain's parent stretches. uniform scales the
    // bone's y with its x.
    bool compress = false;
    bool stretch = false;
    bool uniform = false;
    // 0 leaves the pose alone, 1 reaches fully.
    float mix = 1.0f;
    // Within this distance of full reach the chain straightens gradually.
    float softness = 0.0f;
};

} // namespace spine
