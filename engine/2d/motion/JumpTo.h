#pragma once
// Jumps the target to a position; the offset is taken when the action starts.

#include "2d/motion/JumpBy.h"

namespace e2d {

class JumpTo : public JumpBy {
public:
    // Null (after a log line) when jumps is negative.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override { return create(_duration, _argument, _height, _jumps); }
    // A jump to a place has no opposite.
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;
};

} // namespace e2d
