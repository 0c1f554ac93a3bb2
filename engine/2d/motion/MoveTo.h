#pragma once
// Moves the target to a position; the offset is taken when the action starts.

#include "2d/motion/MoveBy.h"

namespace e2d {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    // The position is the end; the offset is set at each start.
    using MoveBy::initWithDuration;

    MoveTo* clone() const override { return create(_duration, _argument); }
    // A move to a place has no opposite.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
};

} // namespace e2d
