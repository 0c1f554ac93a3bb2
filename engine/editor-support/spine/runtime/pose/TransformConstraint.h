#pragma once
// A transform constraint: bones take on their target's rotation, position,
// scale and shear (plus offsets), each mixed by its own amount, either in
// world space or in local values, absolutely or added to their own.

#include "editor-support/spine/runtime/data/ConstraintData.h"

#include <vector>

namespace spine {

class Skeleton;
struct Bone;

struct TransformConstraintData : ConstraintData {
    float rotateMix = 1.0f, translateMix = 1.0f, scaleMix = 1.0f, shearMix = 1.0f;
    float offsetRotation = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    float offsetScaleX = 0.0f, offsetScaleY = 0.0f, offsetShearY = 0.0f;
    // Added to the bones' own values instead of replacing them.
    bool relative = false;
    // Local values instead of world transforms.
    bool local = false;
};

struct TransformConstraint {
    TransformConstraint(const TransformConstraintData& constraintData, Skeleton& skeleton);

    const TransformConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    float rotateMix, translateMix, scaleMix, shearMix;
    bool active = true;

    void setToSetupPose();
    void apply();

private:
    void applyWorld();
    void applyLocal();
};

} // namespace spine
