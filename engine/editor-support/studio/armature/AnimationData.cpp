/*
 * Keeps movements in a map for lookup and their names in a list for order; a null movement is
 * ignored.
 */
#include "editor-support/studio/armature/AnimationData.h"

#include <new>

namespace studio {

AnimationData* AnimationData::create()
{
    auto* data = new (std::nothrow) AnimationData();
    if (data) {
        // The pool now holds the creation reference, so a caller that keeps the data must retain
        // it.
        data->autorelease();
    }
    return data;
}

void AnimationData::addMovement(MovementData* movementData)
{
    if (!movementData) {
        return;
    }
    movements.insert(movementData->name, movementData);
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName)
{
    return movements.at(movementName);
}

} // namespace studio
