/*
 * Creates empty contours under autorelease; a failed allocation or init gives null and leaves
 * nothing allocated.
 */
#include "editor-support/studio/armature/ContourData.h"

#include <new>

namespace studio {

ContourData* ContourData::create()
{
    auto* data = new (std::nothrow) ContourData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

} // namespace studio
