/*
 * Creates, copies and frees key frames, keeping the easing buffer and its count in step.
 */
#include "editor-support/studio/armature/FrameData.h"

#include <algorithm>
#include <new>

namespace studio {

FrameData* FrameData::create()
{
    auto* data = new (std::nothrow) FrameData();
    if (data) {
        data->autorelease();
    }
    return data;
}

FrameData::~FrameData()
{
    delete[] easingParams;
}

void FrameData::copy(const BaseData* source)
{
    BaseData::copy(source);
    const auto* frame = dynamic_cast<const FrameData*>(source);
    // A source that is not a key frame gives only the base fields. Self-copy stops here because
    // setEasingParams frees the buffer before reading from it.
    if (!frame || frame == this) {
        return;
    }
    duration = frame->duration;
    tweenEasing = frame->tweenEasing;
    displayIndex = frame->displayIndex;
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;
    setEasingParams(frame->easingParams, frame->easingParams ? frame->easingParamCount : 0);
}

void FrameData::setEasingParams(const float* params, int count)
{
    // params must not point into this buffer, which goes first. The count is set after the copy,
    // so a failed allocation leaves null and 0.
    delete[] easingParams;
    easingParams = nullptr;
    easingParamCount = 0;
    if (count <= 0 || !params) {
        return;
    }
    easingParams = new (std::nothrow) float[static_cast<std::size_t>(count)];
    if (easingParams) {
        std::copy(params, params + count, easingParams);
        easingParamCount = count;
    }
}

} // namespace studio
