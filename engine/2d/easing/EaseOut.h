#pragma once
// Eases the inner action with tweenfunc::rateEaseOut at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseOut : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseOut* create(ActionInterval* action, float rate)
    {
        return initialised(new (std::nothrow) EaseOut(), action, rate);
    }

    EaseOut* clone() const override { return innerCopy<EaseOut>(_rate); }
    // EaseOut with rate 1 / rate over the reversed inner action.
    EaseOut* reverse() const override { return innerReverse<EaseOut>(1.0f / _rate); }
    void update(float time) override { _inner->update(tweenfunc::rateEaseOut(time, _rate)); }

protected:
    EaseOut() = default;
};

} // namespace e2d
