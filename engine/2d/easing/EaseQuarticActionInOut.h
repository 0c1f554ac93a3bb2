#pragma once
// Eases the inner action with tweenfunc::quartEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuarticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuarticActionInOut(), action);
    }

    EaseQuarticActionInOut* clone() const override { return innerCopy<EaseQuarticActionInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuarticActionInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quartEaseInOut(time)); }

protected:
    EaseQuarticActionInOut() = default;
};

} // namespace e2d
