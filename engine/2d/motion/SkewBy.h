#pragma once
// Skews the target by relative angles, applied from the reduced start skew.

#include "2d/motion/SkewTo.h"

namespace e2d {

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    using SkewTo::initWithDuration;

    SkewBy* clone() const override { return create(_duration, _skewX, _skewY); }
    SkewBy* reverse() const override { return create(_duration, -_skewX, -_skewY); }
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
};

} // namespace e2d
