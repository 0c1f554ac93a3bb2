#pragma once
// A key of the node's position, interpolated towards the next key.

#include "editor-support/studio/timeline/Frame.h"
#include "math/Vec2.h"

namespace studio {
namespace timeline {

class PositionFrame : public Frame {
public:
    static PositionFrame* create();

    void setPosition(const e2d::Vec2& position) { _position = position; }
    const e2d::Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    void setY(float y) { _position.y = y; }
    float getX() const { return _position.x; }
    float getY() const { return _position.y; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    PositionFrame() = default;

    void applyInterpolated(float percent) override;

    e2d::Vec2 _position;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

} // namespace timeline
} // namespace studio
