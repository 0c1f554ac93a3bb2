#pragma once
// Eases the inner action with tweenfunc::quadEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuadraticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuadraticActionInOut(), action);
    }

    EaseQuadraticActionInOut* clone() const override { return innerCopy<EaseQuadraticActionInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuadraticActionInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quadEaseInOut(time)); }

protected:
    EaseQuadraticActionInOut() = default;
};

} // namespace e2d
