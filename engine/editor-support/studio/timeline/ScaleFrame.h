#pragma once
// A key of the node's scale factors, interpolated towards the next key.

#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();

    void setScale(float scale)
    {
        _scaleX = scale;
        _scaleY = scale;
    }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    ScaleFrame() = default;

    void applyInterpolated(float percent) override;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _deltaScaleX = 0.0f;
    float _deltaScaleY = 0.0f;
};

} // namespace timeline
} // namespace studio
