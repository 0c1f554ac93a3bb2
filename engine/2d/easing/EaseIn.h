#pragma once
// Eases the inner action with tweenfunc::rateEaseIn at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseIn : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseIn* create(ActionInterval* action, float rate)
    {
        return initialised(new (std::nothrow) EaseIn(), action, rate);
    }

    EaseIn* clone() const override { return innerCopy<EaseIn>(_rate); }
    // EaseIn with rate 1 / rate over the reversed inner action.
    EaseIn* reverse() const override { return innerReverse<EaseIn>(1.0f / _rate); }
    void update(float time) override { _inner->update(tweenfunc::rateEaseIn(time, _rate)); }

protected:
    EaseIn() = default;
};

} // namespace e2d
