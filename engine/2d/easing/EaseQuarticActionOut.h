#pragma once
// Eases the inner action with tweenfunc::quartEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseQuarticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseQuarticActionOut(), action);
    }

    EaseQuarticActionOut* clone() const override { return innerCopy<EaseQuarticActionOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseQuarticActionOut>(); }
    void update(float time) override { _inner->update(tweenfunc::quartEaseOut(time)); }

protected:
    EaseQuarticActionOut() = default;
};

} // namespace e2d
