#pragma once
// A key frame that scales the widget to a pair of factors.

#include "editor-support/studio/action/ActionFrame.h"

namespace studio {

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame() { _frameType = static_cast<int>(FrameType::Scale); }

    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

    using ActionFrame::getAction;
    e2d::ActionInterval* getAction(float duration) override;

private:
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace studio
