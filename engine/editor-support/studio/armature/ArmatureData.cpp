/*
 * Creates autoreleased armature data and files each bone under the name it has when added;
 * renaming a bone later does not move its entry.
 */
#include "editor-support/studio/armature/ArmatureData.h"

#include <new>

namespace studio {

ArmatureData* ArmatureData::create()
{
    auto* data = new (std::nothrow) ArmatureData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    if (boneData) {
        bones.insert(boneData->name, boneData);
    }
}

BoneData* ArmatureData::getBoneData(const std::string& boneName)
{
    return bones.at(boneName);
}

} // namespace studio
