/*
 * Creates texture records and gives access to their collision contours by place in the list.
 */
#include "editor-support/studio/armature/TextureData.h"

#include <new>

namespace studio {

TextureData* TextureData::create()
{
    auto* data = new (std::nothrow) TextureData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void TextureData::addContourData(ContourData* contourData)
{
    contours.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index)
{
    // The bounds are checked before at is called; with two contours, indexes 0 and 1 are valid,
    // and -1 or 2 gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= contours.size()) {
        return nullptr;
    }
    return contours.at(static_cast<std::size_t>(index));
}

} // namespace studio
