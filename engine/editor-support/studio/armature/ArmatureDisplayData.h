#pragma once
// A nested armature shown by a bone; displayName is that armature's name.

#include "editor-support/studio/armature/DisplayData.h"

namespace studio {

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData() { displayType = CS_DISPLAY_ARMATURE; }
    ~ArmatureDisplayData() override = default;
};

} // namespace studio
