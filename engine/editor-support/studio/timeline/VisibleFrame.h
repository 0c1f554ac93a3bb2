#pragma once
// A key that shows or hides its node when entered.

#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    VisibleFrame() = default;

    bool _visible = true;
};

} // namespace timeline
} // namespace studio
