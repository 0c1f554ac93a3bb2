/*
 * Creates a movement and files its bone tracks in a map by name.
 */
#include "editor-support/studio/armature/MovementData.h"

#include <new>

namespace studio {

MovementData* MovementData::create()
{
    auto* data = new (std::nothrow) MovementData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData)
{
    // The key is read from the track now, so its name must be set before this call; null is
    // ignored.
    if (movementBoneData) {
        boneMovements.insert(movementBoneData->name, movementBoneData);
    }
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName)
{
    return boneMovements.at(boneName);
}

} // namespace studio
