/*
 * Creates autoreleased display data, copies its name and kind, and cuts the extension off a
 * display name to get the name used for texture lookups.
 */
#include "editor-support/studio/armature/DisplayData.h"

#include <new>

namespace studio {

DisplayData* DisplayData::create()
{
    auto* data = new (std::nothrow) DisplayData();
    if (data) {
        data->autorelease();
    }
    return data;
}

std::string DisplayData::changeDisplayToTexture(const std::string& displayName)
{
    // Only the last point counts: "a.b.png" gives "a.b", and "head" comes back whole.
    const std::size_t point = displayName.rfind('.');
    return point == std::string::npos ? displayName : displayName.substr(0, point);
}

void DisplayData::copy(const DisplayData* source)
{
    // A null source leaves name and kind unchanged.
    if (!source) {
        return;
    }
    displayName = source->displayName;
    displayType = source->displayType;
}

} // namespace studio
