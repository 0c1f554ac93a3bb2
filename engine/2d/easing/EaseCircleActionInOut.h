#pragma once
// Eases the inner action with tweenfunc::circEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCircleActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCircleActionInOut(), action);
    }

    EaseCircleActionInOut* clone() const override { return innerCopy<EaseCircleActionInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCircleActionInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::circEaseInOut(time)); }

protected:
    EaseCircleActionInOut() = default;
};

} // namespace e2d
