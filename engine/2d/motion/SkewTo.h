#pragma once
// Skews the target to absolute angles, the short way round. The start skew
// x is reduced modulo 180 and the start skew y modulo 360.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    bool initWithDuration(float duration, float skewX, float skewY);

    SkewTo* clone() const override { return create(_duration, _skewX, _skewY); }
    // A skew to fixed angles has no opposite.
    SkewTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SkewTo() = default;

    // The angles create was given: the end here, the change for SkewBy.
    float _skewX = 0.0f, _skewY = 0.0f;
    float _startSkewX = 0.0f, _startSkewY = 0.0f;
    float _endSkewX = 0.0f, _endSkewY = 0.0f;
    float _deltaX = 0.0f, _deltaY = 0.0f;
};

} // namespace e2d
