/*
 * Creates bone data under autorelease and keeps its displays in the order they were added, so a
 * display's index is its insertion position.
 */
#include "editor-support/studio/armature/BoneData.h"

#include <new>

namespace studio {

BoneData* BoneData::create()
{
    auto* data = new (std::nothrow) BoneData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displays.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index)
{
    // Negative indexes are refused before the cast to an unsigned type.
    if (index < 0 || static_cast<std::size_t>(index) >= displays.size()) {
        return nullptr;
    }
    return displays.at(static_cast<std::size_t>(index));
}

} // namespace studio
