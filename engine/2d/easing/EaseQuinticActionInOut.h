#pragma once
// Eases the inner action with tweenfunc::quintEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuinticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuinticActionInOut(), action);
    }

    EaseQuinticActionInOut* clone() const override { return innerCopy<EaseQuinticActionInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuinticActionInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quintEaseInOut(time)); }

protected:
    EaseQuinticActionInOut() = default;
};

} // namespace e2d
