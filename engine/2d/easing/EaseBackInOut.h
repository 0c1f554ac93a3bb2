#pragma once
// Eases the inner action with tweenfunc::backEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBackInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseBackInOut(), action);
    }

    EaseBackInOut* clone() const override { return innerCopy<EaseBackInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseBackInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::backEaseInOut(time)); }

protected:
    EaseBackInOut() = default;
};

} // namespace e2d
