#pragma once
// A live inverse-kinematics constraint of a skeleton (see IkConstraintData):
// its animated values and the solver.

#include "editor-support/spine/runtime/data/IkConstraintData.h"

#include <vector>

namespace spine {

class Skeleton;
struct Bone;

struct IkConstraint {
    IkConstraint(const IkConstraintData& constraintData, Skeleton& skeleton);

    const IkConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    int bendDirection;
    bool compress;
    bool stretch;
    float mix;
    float softness;
    // False while the worn skin does not bring it (or one of its bones).
    bool active = true;

    void setToSetupPose();
    // Poses the constrained bones (their parents and the target are posed).
    void apply();

    // Turns one bone toward (targetX, targetY) of skeleton space.
    static void solveOne(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha);
    // Turns a parent and its child so the child's end reaches the target,
    // whatever the signs of their scales and under unequal parent scales
    // (the child then placed on the parent's x axis); the parent loses its
    // shear.
    static void solveTwo(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                         float softness, float alpha);
};

} // namespace spine
