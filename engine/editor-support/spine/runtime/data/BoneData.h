#pragma once
// The setup pose of one bone: its place in the hierarchy and its local
// transform. Rotation and shear are in degrees.

#include "editor-support/spine/runtime/data/Color.h"

#include <string>

namespace spine {

// How much of its parent's world transform a bone takes on. Every mode keeps
// the parent's placement of the bone's origin.
enum class TransformMode : int {
    Normal = 0,
    // Only the position: the bone's own rotation, scale and shear are the
    // world ones.
    OnlyTranslation = 1,
    // The parent's scale and shear but not its rotation (nor a reflection).
    NoRotationOrReflection = 2,
    // The parent's rotation (and reflection) but not its scale or shear.
    NoScale = 3,
    // The parent's rotation only.
    NoScaleOrReflection = 4,
};

// A bone's local transform: its setup pose in the data, its animated pose in
// a live skeleton.
struct BoneTransform {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
};

struct BoneData : BoneTransform {
    int index = 0;
    std::string name;
    // Always listed before this bone in the skeleton data.
    const BoneData* parent = nullptr;
    float length = 0.0f;
    TransformMode transformMode = TransformMode::Normal;
    // Only posed while the skeleton wears a skin that lists the bone.
    bool skinRequired = false;
    // How the editor draws the bone.
    Color color{0.61f, 0.61f, 0.61f, 1.0f};
};

} // namespace spine
