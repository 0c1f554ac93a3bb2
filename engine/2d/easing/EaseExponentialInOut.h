#pragma once
// Eases the inner action with tweenfunc::expoEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseExponentialInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseExponentialInOut(), action);
    }

    EaseExponentialInOut* clone() const override { return innerCopy<EaseExponentialInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseExponentialInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::expoEaseInOut(time)); }

protected:
    EaseExponentialInOut() = default;
};

} // namespace e2d
