#pragma once
// An ease with a rate (the power of the curve). Created by itself it passes
// the time through unchanged and has no clone or reverse.

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

} // namespace e2d
