/*
 * Builds a bone's track and hands out its key frames by their place in the list.
 */
#include "editor-support/studio/armature/MovementBoneData.h"

#include <new>

namespace studio {

MovementBoneData* MovementBoneData::create()
{
    auto* data = new (std::nothrow) MovementBoneData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frames.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index)
{
    // index is not a frameIndex: with key frames at 0, 5 and 10, index 1 gives the one at 5.
    if (index < 0 || static_cast<std::size_t>(index) >= frames.size()) {
        return nullptr;
    }
    return frames.at(static_cast<std::size_t>(index));
}

} // namespace studio
