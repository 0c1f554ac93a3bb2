#pragma once
// What the setup of every constraint kind (inverse kinematics, transform,
// path) holds alike.

#include <string>
#include <vector>

namespace spine {

struct ConstraintData {
    int index = 0;
    std::string name;
    // Constraints are applied in this order (then in list order).
    int order = 0;
    // Only applied while the worn skin lists the constraint.
    bool skinRequired = false;
    // The constrained bones (skeleton bone indices).
    std::vector<int> bones;
    // The target: a bone index, or for a path constraint a slot index.
    int target = 0;
};

} // namespace spine
