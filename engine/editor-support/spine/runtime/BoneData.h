#pragma once
// The setup pose of one bone: its place in the hierarchy and its local
// transform. Rotation and shear are in degrees.

#include <string>

namespace spine {

struct BoneData {
    int index = 0;
    std::string name;
    // Always listed before this bone in the skeleton data.
    const BoneData* parent = nullptr;
    float length = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
};

} // namespace spine
