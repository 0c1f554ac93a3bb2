#pragma once
// Eases the inner action with tweenfunc::cubicEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCubicActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCubicActionIn(), action);
    }

    EaseCubicActionIn* clone() const override { return innerCopy<EaseCubicActionIn>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCubicActionIn>(); }
    void update(float time) override { _inner->update(tweenfunc::cubicEaseIn(time)); }

protected:
    EaseCubicActionIn() = default;
};

} // namespace e2d
