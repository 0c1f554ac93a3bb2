#pragma once
// A key frame that turns the widget to an angle in degrees; from a source
// frame it turns by the difference, so angles beyond a full turn keep their
// direction.

#include "editor-support/studio/action/ActionFrame.h"

namespace studio {

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame() { _frameType = static_cast<int>(FrameType::Rotate); }

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

    using ActionFrame::getAction;
    e2d::ActionInterval* getAction(float duration) override;
    e2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float _rotation = 0.0f;
};

} // namespace studio
