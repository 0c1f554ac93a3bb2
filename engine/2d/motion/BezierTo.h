#pragma once
// Moves the target along a cubic Bezier curve given in absolute coordinates;
// the curve is made relative to the position the action starts from.

#include "2d/motion/BezierBy.h"

namespace e2d {

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const ccBezierConfig& config);
    bool initWithDuration(float duration, const ccBezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

    ccBezierConfig _toConfig;
};

} // namespace e2d
