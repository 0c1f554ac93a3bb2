#pragma once
// Eases the inner action with tweenfunc::rateEaseInOut at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseInOut : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseInOut* create(ActionInterval* action, float rate)
    {
        return initialised(new (std::nothrow) EaseInOut(), action, rate);
    }

    EaseInOut* clone() const override { return innerCopy<EaseInOut>(_rate); }
    // EaseInOut with rate 1 / rate over the reversed inner action.
    EaseInOut* reverse() const override { return innerReverse<EaseInOut>(1.0f / _rate); }
    void update(float time) override { _inner->update(tweenfunc::rateEaseInOut(time, _rate)); }

protected:
    EaseInOut() = default;
};

} // namespace e2d
