#pragma once
// Eases the inner action with tweenfunc::cubicEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCubicActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCubicActionOut(), action);
    }

    EaseCubicActionOut* clone() const override { return innerCopy<EaseCubicActionOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCubicActionOut>(); }
    void update(float time) override { _inner->update(tweenfunc::cubicEaseOut(time)); }

protected:
    EaseCubicActionOut() = default;
};

} // namespace e2d
