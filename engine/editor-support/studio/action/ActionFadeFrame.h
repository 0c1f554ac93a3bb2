#pragma once
// A key frame that fades the widget to an opacity; only the low 8 bits of
// the opacity reach the widget.

#include "editor-support/studio/action/ActionFrame.h"

namespace studio {

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame() { _frameType = static_cast<int>(FrameType::Fade); }

    void setOpacity(int opacity) { _opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(_opacity); }

    using ActionFrame::getAction;
    e2d::ActionInterval* getAction(float duration) override;

private:
    float _opacity = 255.0f;
};

} // namespace studio
