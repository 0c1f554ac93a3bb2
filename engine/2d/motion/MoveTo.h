#pragma once
// Moves the target to a position; the offset is taken when the action starts.

#include "2d/motion/MoveBy.h"

namespace e2d {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // A move to a place has no opposite.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

} // namespace e2d
