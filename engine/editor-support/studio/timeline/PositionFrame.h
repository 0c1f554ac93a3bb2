#pragma once
// A key of the node's position, interpolated towards the next key.

#include "editor-support/studio/timeline/TwoValueFrame.h"

namespace studio {
namespace timeline {

class PositionFrame : public TwoValueFrame {
public:
    static PositionFrame* create();

    void setPosition(const e2d::Vec2& position) { _value = position; }
    const e2d::Vec2& getPosition() const { return _value; }
    void setX(float x) { _value.x = x; }
    void setY(float y) { _value.y = y; }
    float getX() const { return _value.x; }
    float getY() const { return _value.y; }

    Frame* clone() const override;

protected:
    PositionFrame() : TwoValueFrame(e2d::Vec2(0.0f, 0.0f)) {}

    void setNodeValues(float x, float y) override;
    bool isSameKind(const Frame* next) const override;
};

} // namespace timeline
} // namespace studio
