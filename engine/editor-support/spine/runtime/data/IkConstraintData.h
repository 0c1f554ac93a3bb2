#pragma once
// The setup of an inverse-kinematics constraint: one bone, or a parent and
// its child, turned so that the chain reaches toward a target bone.

#include <string>
#include <vector>

namespace spine {

struct IkConstraintData {
    int index = 0;
    std::string name;
    // Constraints are applied in this order (then in list order).
    int order = 0;
    // Only applied while the worn skin lists the constraint.
    bool skinRequired = false;
    // One bone, or a parent and its direct child (skeleton bone indices).
    std::vector<int> bones;
    int target = 0;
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
