#pragma once
// Moves the target along a cubic Bezier curve that starts at its position.
// Stacks with other position actions like MoveBy.

#include "2d/actions/ActionInterval.h"
#include "math/Vec2.h"

namespace e2d {

// End point and two control points, relative for BezierBy and absolute for
// BezierTo.
struct ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const ccBezierConfig& config);
    bool initWithDuration(float duration, const ccBezierConfig& config);

    BezierBy* clone() const override { return create(_duration, _argument); }
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;

    // The curve create was given: relative here, absolute for BezierTo.
    ccBezierConfig _argument;
    // The curve relative to the start.
    ccBezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

} // namespace e2d
