#pragma once
// A key frame that moves the widget to a position.

#include "editor-support/studio/action/ActionFrame.h"
#include "math/Vec2.h"

namespace studio {

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame() { _frameType = static_cast<int>(FrameType::Move); }

    void setPosition(const e2d::Vec2& position) { _position = position; }
    const e2d::Vec2& getPosition() const { return _position; }

    using ActionFrame::getAction;
    e2d::ActionInterval* getAction(float duration) override;

private:
    e2d::Vec2 _position;
};

} // namespace studio
