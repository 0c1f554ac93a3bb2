#pragma once
// Eases the inner action with tweenfunc::quadEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuadraticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuadraticActionOut(), action);
    }

    EaseQuadraticActionOut* clone() const override { return innerCopy<EaseQuadraticActionOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuadraticActionOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quadEaseOut(time)); }

protected:
    EaseQuadraticActionOut() = default;
};

} // namespace e2d
