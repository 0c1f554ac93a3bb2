#pragma once
// A bone of a live skeleton: its local pose (animated) and its world
// transform, the 2 x 2 matrix (a b / c d) plus the world position, which maps
// bone space to skeleton space.

#include "editor-support/spine/runtime/data/BoneData.h"

namespace spine {

// Half a turn in radians, for the constraints' angles.
constexpr float kPi = 3.14159265358979323846f;

class Skeleton;

// The local pose (x to shearY) is the animated one.
struct Bone : BoneTransform {
    Bone(const BoneData& boneData, Skeleton& owner, Bone* parentBone);

    const BoneData& data;
    Skeleton& skeleton;
    Bone* parent;

    // The local values the world transform was last computed from (a
    // constraint may have changed them from the animated ones).
    float ax = 0.0f;
    float ay = 0.0f;
    float arotation = 0.0f;
    float ascaleX = 1.0f;
    float ascaleY = 1.0f;
    float ashearX = 0.0f;
    float ashearY = 0.0f;

    // Zero until the bone is first posed.
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;
    // False while the bone belongs to skins the skeleton does not wear: it is
    // then neither posed nor are its slots drawn.
    bool active = true;

    void setToSetupPose();
    // From the local pose and the parent's world transform, which must be
    // current (bones are updated parents first).
    void updateWorldTransform();
    // The same from the given local values, which become the applied ones.
    void updateWorldTransform(float lx, float ly, float lrotation, float lscaleX, float lscaleY, float lshearX,
                              float lshearY);

    // The direction of the bone's x axis in skeleton space, in degrees.
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
};

} // namespace spine
