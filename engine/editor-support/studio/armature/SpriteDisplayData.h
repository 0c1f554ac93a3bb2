#pragma once
// A sprite frame shown by a bone; displayName is the frame's name and skinData
// the sprite's own transform inside its bone.

#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/DisplayData.h"

namespace studio {

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();

    SpriteDisplayData() { displayType = CS_DISPLAY_SPRITE; }
    ~SpriteDisplayData() override = default;

    // Name and kind; from another sprite display also its skin transform.
    void copy(const DisplayData* source) override;

    BaseData skinData;
};

} // namespace studio
