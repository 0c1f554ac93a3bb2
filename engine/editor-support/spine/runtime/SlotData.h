#pragma once
// The setup state of a slot: the bone it follows, its tint, the attachment it
// shows and how it blends.

#include "editor-support/spine/runtime/Color.h"

#include <string>

namespace spine {

struct BoneData;

enum class BlendMode : int {
    Normal = 0,
    Additive = 1,
    Multiply = 2,
    Screen = 3,
};

struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* boneData = nullptr;
    Color color;
    // Empty: the slot shows nothing in the setup pose.
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace spine
