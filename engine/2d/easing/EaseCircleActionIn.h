#pragma once
// Eases the inner action with tweenfunc::circEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseCircleActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseCircleActionIn(), action);
    }

    EaseCircleActionIn* clone() const override { return innerCopy<EaseCircleActionIn>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseCircleActionIn>(); }
    void update(float time) override { _inner->update(tweenfunc::circEaseIn(time)); }

protected:
    EaseCircleActionIn() = default;
};

} // namespace e2d
