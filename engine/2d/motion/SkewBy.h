#pragma once
// Skews the target by relative angles, applied from the reduced start skew.

#include "2d/motion/SkewTo.h"

namespace e2d {

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
};

} // namespace e2d
