/*
 * Creates autoreleased display records; a caller that keeps one must retain it.
 */
#include "editor-support/studio/armature/ArmatureDisplayData.h"

#include <new>

namespace studio {

ArmatureDisplayData* ArmatureDisplayData::create()
{
    auto* data = new (std::nothrow) ArmatureDisplayData();
    if (data) {
        data->autorelease();
    }
    return data;
}

} // namespace studio
