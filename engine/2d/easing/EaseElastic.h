#pragma once
// An ease with an elastic period; only its three subclasses are created.

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseElastic : public ActionEase {
public:
    // The period when create is given none.
    static constexpr float kDefaultParameter = 0.3f;

    bool initWithAction(ActionInterval* action, float period);

    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    // What EaseParamCurve feeds the curve; a reverse keeps the period.
    float curveParameter() const { return _period; }
    float reversedParameter() const { return _period; }

    float _period = kDefaultParameter;
};

} // namespace e2d
