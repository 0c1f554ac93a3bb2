#pragma once
// Eases the inner action with tweenfunc::expoEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseExponentialIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseExponentialIn(), action);
    }

    EaseExponentialIn* clone() const override { return innerCopy<EaseExponentialIn>(); }
    // Reverses to EaseExponentialOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::expoEaseIn(time)); }

protected:
    EaseExponentialIn() = default;
};

} // namespace e2d
