/*
 * Creates sprite display records and copies them, adding the skin transform to what the base
 * copies.
 */
#include "editor-support/studio/armature/SpriteDisplayData.h"

#include <new>

namespace studio {

SpriteDisplayData* SpriteDisplayData::create()
{
    auto* data = new (std::nothrow) SpriteDisplayData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void SpriteDisplayData::copy(const DisplayData* source)
{
    DisplayData::copy(source);
    // A source of another kind leaves skinData as it was.
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(source)) {
        skinData.copy(&sprite->skinData);
    }
}

} // namespace studio
