#pragma once
// A key of the node's colour (red, green, blue), interpolated per channel
// towards the next key.

#include "editor-support/studio/timeline/Frame.h"
#include "math/Color3B.h"

namespace studio {
namespace timeline {

class ColorFrame : public Frame {
public:
    static ColorFrame* create();

    void setColor(const e2d::Color3B& color) { _color = color; }
    const e2d::Color3B& getColor() const { return _color; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    ColorFrame() = default;

    void applyInterpolated(float percent) override;

    e2d::Color3B _color{255, 255, 255};
    int _deltaRed = 0;
    int _deltaGreen = 0;
    int _deltaBlue = 0;
};

} // namespace timeline
} // namespace studio
