#pragma once
// One thing a bone can show, addressed by its index in the bone's list of
// displays. The kind says which subclass the object is.

#include "base/Ref.h"

#include <string>

namespace studio {

enum DisplayType {
    CS_DISPLAY_SPRITE = 0,
    CS_DISPLAY_ARMATURE = 1,
    CS_DISPLAY_PARTICLE = 2,
    // The count of kinds; also the kind of a display not yet set.
    CS_DISPLAY_MAX = 3,
};

class DisplayData : public e2d::Ref {
public:
    static DisplayData* create();
    // The name without its last extension: "arm/head.png" gives "arm/head".
    static std::string changeDisplayToTexture(const std::string& displayName);

    DisplayData() = default;
    ~DisplayData() override = default;

    // Name and kind.
    virtual void copy(const DisplayData* source);

    int displayType = CS_DISPLAY_MAX;
    std::string displayName;
};

} // namespace studio
