#pragma once
// Eases the inner action with tweenfunc::quartEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuarticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuarticActionIn(), action);
    }

    EaseQuarticActionIn* clone() const override { return innerCopy<EaseQuarticActionIn>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuarticActionIn>(); }
    void update(float time) override { _inner->update(tweenfunc::quartEaseIn(time)); }

protected:
    EaseQuarticActionIn() = default;
};

} // namespace e2d
