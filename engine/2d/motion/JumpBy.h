#pragma once
// Moves the target by an offset in a series of parabolic jumps. Stacks with
// other position actions like MoveBy.

#include "2d/actions/ActionInterval.h"
#include "math/Vec2.h"

namespace e2d {

class JumpBy : public ActionInterval {
public:
    // Null (after a log line) when jumps is negative.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override { return create(_duration, _argument, _height, _jumps); }
    JumpBy* reverse() const override { return create(_duration, -_argument, _height, _jumps); }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    JumpBy() = default;

    // The init of both jumps; `refusal` is the line logged for negative jumps.
    bool initJump(float duration, const Vec2& position, float height, int jumps, const char* refusal);

    // The position create was given: the offset here, the end for JumpTo.
    Vec2 _argument;
    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

} // namespace e2d
