#pragma once
// Eases the inner action with tweenfunc::quadEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuadraticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuadraticActionIn(), action);
    }

    EaseQuadraticActionIn* clone() const override { return innerCopy<EaseQuadraticActionIn>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuadraticActionIn>(); }
    void update(float time) override { _inner->update(tweenfunc::quadEaseIn(time)); }

protected:
    EaseQuadraticActionIn() = default;
};

} // namespace e2d
