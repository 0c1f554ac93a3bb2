#pragma once
// One key frame of one bone in one movement: the bone's state from this frame
// on, how it tweens to the next key frame, and what the frame raises.

#include "editor-support/studio/armature/BaseData.h"
#include "renderer/VertexTypes.h"

#include <string>

namespace studio {

class FrameData : public BaseData {
public:
    static FrameData* create();

    FrameData() = default;
    ~FrameData() override;
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;

    // BaseData's fields, then (from another key frame) duration, easing with
    // a deep copy of its parameters, display index, blending and tweenFrame.
    // The frame index and the four names stay as they are.
    void copy(const BaseData* source) override;

    // Replaces the easing parameters with a copy of `count` values (none
    // when count is not positive or the copy cannot be allocated).
    void setEasingParams(const float* params, int count);

    int frameIndex = 0;
    int duration = 1;
    // A curve number of the easing functions; -1 is the custom curve shaped
    // by easingParams.
    int tweenEasing = 0;
    int easingParamCount = 0;
    // Owned; null when easingParamCount is 0.
    float* easingParams = nullptr;
    // False: the bone holds this state until the next key frame.
    bool tweenFrame = true;
    int displayIndex = 0;
    e2d::BlendFunc blendFunc = e2d::BlendFunc::ALPHA_PREMULTIPLIED;

    std::string event;
    std::string movement;
    std::string sound;
    std::string soundEffect;
};

} // namespace studio
