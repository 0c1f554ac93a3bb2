#pragma once
// A particle system shown by a bone; displayName is the path of its
// property list.

#include "editor-support/studio/armature/DisplayData.h"

namespace studio {

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();

    ParticleDisplayData() { displayType = CS_DISPLAY_PARTICLE; }
    ~ParticleDisplayData() override = default;
};

} // namespace studio
