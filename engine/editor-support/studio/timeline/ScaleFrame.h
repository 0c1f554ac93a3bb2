#pragma once
// A key of the node's scale factors, interpolated towards the next key.

#include "editor-support/studio/timeline/TwoValueFrame.h"

namespace studio {
namespace timeline {

class ScaleFrame : public TwoValueFrame {
public:
    static ScaleFrame* create();

    void setScale(float scale)
    {
        _value.x = scale;
        _value.y = scale;
    }
    void setScaleX(float scaleX) { _value.x = scaleX; }
    void setScaleY(float scaleY) { _value.y = scaleY; }
    float getScaleX() const { return _value.x; }
    float getScaleY() const { return _value.y; }

    Frame* clone() const override;

protected:
    ScaleFrame() : TwoValueFrame(e2d::Vec2(1.0f, 1.0f)) {}

    void setNodeValues(float x, float y) override;
    bool isSameKind(const Frame* next) const override;
};

} // namespace timeline
} // namespace studio
