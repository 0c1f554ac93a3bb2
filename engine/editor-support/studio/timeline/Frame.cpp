#include "editor-support/studio/timeline/Frame.h"

#include "2d/easing/TweenFunction.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <algorithm>

namespace studio {
namespace timeline {

namespace {
// The custom curve reads control values up to element 7; shorter lists from a
// file are padded with zeros rather than read past their end.
constexpr std::size_t kCurveParamCount = 8;
} // namespace

void Frame::apply(float percent)
{
    if (!_tween) {
        return;
    }
    if (_tweenType != e2d::tweenfunc::Linear && _tweenType != e2d::tweenfunc::TWEEN_EASING_MAX) {
        percent = easedPercent(percent);
    }
    applyInterpolated(percent);
}

float Frame::easedPercent(float percent) const
{
    if (_easingParams.empty()) {
        return e2d::tweenfunc::tweenTo(percent, _tweenType, nullptr);
    }
    std::vector<float> params(_easingParams);
    params.resize(std::max(params.size(), kCurveParamCount), 0.0f);
    return e2d::tweenfunc::tweenTo(percent, _tweenType, params.data());
}

void Frame::raiseFrameEvent()
{
    if (_timeline && _timeline->getActionTimeline()) {
        _timeline->getActionTimeline()->dispatchFrameEvent(this);
    }
}

void Frame::copyFrameProperties(const Frame* frame)
{
    _frameIndex = frame->getFrameIndex();
    _tween = frame->isTween();
    _tweenType = frame->getTweenType();
    _easingParams = frame->getEasingParams();
}

} // namespace timeline
} // namespace studio
