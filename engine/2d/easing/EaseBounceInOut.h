#pragma once
// Eases the inner action with tweenfunc::bounceEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBounceInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseBounceInOut(), action);
    }

    EaseBounceInOut* clone() const override { return innerCopy<EaseBounceInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseBounceInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::bounceEaseInOut(time)); }

protected:
    EaseBounceInOut() = default;
};

} // namespace e2d
