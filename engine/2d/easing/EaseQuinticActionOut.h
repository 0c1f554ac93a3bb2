#pragma once
// Eases the inner action with tweenfunc::quintEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuinticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuinticActionOut(), action);
    }

    EaseQuinticActionOut* clone() const override { return innerCopy<EaseQuinticActionOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuinticActionOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quintEaseOut(time)); }

protected:
    EaseQuinticActionOut() = default;
};

} // namespace e2d
