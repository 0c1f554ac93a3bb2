#pragma once
// A key frame that tints the widget to a colour.

#include "editor-support/studio/action/ActionFrame.h"
#include "math/Color3B.h"

namespace studio {

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame() { _frameType = static_cast<int>(FrameType::Tint); }

    void setColor(const e2d::Color3B& color) { _color = color; }
    const e2d::Color3B& getColor() const { return _color; }

    using ActionFrame::getAction;
    e2d::ActionInterval* getAction(float duration) override;

private:
    e2d::Color3B _color{255, 255, 255};
};

} // namespace studio
