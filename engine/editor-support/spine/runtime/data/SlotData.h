#pragma once
// The setup state of a slot: the bone it follows, its tint, the attachment it
// shows and how it blends.

#include "editor-support/spine/runtime/data/Color.h"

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
    // The two-colour tint: the colour the texture's black becomes (alpha
    // unused). Without one the slot draws with the plain tint.
    Color darkColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasDarkColor = false;
    // Empty: the slot shows nothing in the setup pose.
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace spine
