#pragma once
// An armature's bones by name, and the format version of the file it came
// from (the readers and tweens adjust some values by version).

#include "base/Map.h"
#include "editor-support/studio/armature/BoneData.h"

#include <string>

namespace studio {

class ArmatureData : public e2d::Ref {
public:
    static ArmatureData* create();

    ArmatureData() = default;
    ~ArmatureData() override = default;

    bool init() { return true; }

    // Stores the bone under its name, replacing a bone of that name.
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName);

    std::string name;
    e2d::Map<std::string, BoneData*> bones;
    float dataVersion = 0.1f;
};

} // namespace studio
