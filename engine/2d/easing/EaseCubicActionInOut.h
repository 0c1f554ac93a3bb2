#pragma once
// Eases the inner action with tweenfunc::cubicEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCubicActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCubicActionInOut(), action);
    }

    EaseCubicActionInOut* clone() const override { return innerCopy<EaseCubicActionInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCubicActionInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::cubicEaseInOut(time)); }

protected:
    EaseCubicActionInOut() = default;
};

} // namespace e2d
