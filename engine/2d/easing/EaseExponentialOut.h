#pragma once
// Eases the inner action with tweenfunc::expoEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseExponentialOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseExponentialOut(), action);
    }

    EaseExponentialOut* clone() const override { return innerCopy<EaseExponentialOut>(); }
    // Reverses to EaseExponentialIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::expoEaseOut(time)); }

protected:
    EaseExponentialOut() = default;
};

} // namespace e2d
