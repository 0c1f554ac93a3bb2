#pragma once
// Eases the inner action with tweenfunc::quintEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuinticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuinticActionIn(), action);
    }

    EaseQuinticActionIn* clone() const override { return innerCopy<EaseQuinticActionIn>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuinticActionIn>(); }
    void update(float time) override { _inner->update(tweenfunc::quintEaseIn(time)); }

protected:
    EaseQuinticActionIn() = default;
};

} // namespace e2d
