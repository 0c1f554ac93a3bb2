#pragma once
// Eases the inner action with tweenfunc::bounceEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBounceOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseBounceOut(), action);
    }

    EaseBounceOut* clone() const override { return innerCopy<EaseBounceOut>(); }
    // Reverses to EaseBounceIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::bounceEaseOut(time)); }

protected:
    EaseBounceOut() = default;
};

} // namespace e2d
