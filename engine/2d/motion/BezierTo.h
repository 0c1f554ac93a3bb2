#pragma once
// Moves the target along a cubic Bezier curve given in absolute coordinates;
// the curve is made relative to the position the action starts from.

#include "2d/motion/BezierBy.h"

namespace e2d {

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const ccBezierConfig& config);
    // The curve is kept absolute; its relative form is set at each start.
    using BezierBy::initWithDuration;

    BezierTo* clone() const override { return create(_duration, _argument); }
    // A curve to fixed points has no opposite.
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;
};

} // namespace e2d
