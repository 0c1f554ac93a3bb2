#pragma once
// Eases the inner action with tweenfunc::circEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCircleActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCircleActionOut(), action);
    }

    EaseCircleActionOut* clone() const override { return innerCopy<EaseCircleActionOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCircleActionOut>(); }
    void update(float time) override { _inner->update(tweenfunc::circEaseOut(time)); }

protected:
    EaseCircleActionOut() = default;
};

} // namespace e2d
