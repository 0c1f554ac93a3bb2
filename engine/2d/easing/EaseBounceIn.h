#pragma once
// Eases the inner action with tweenfunc::bounceEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBounceIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceIn* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseBounceIn(), action);
    }

    EaseBounceIn* clone() const override { return innerCopy<EaseBounceIn>(); }
    // Reverses to EaseBounceOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::bounceEaseIn(time)); }

protected:
    EaseBounceIn() = default;
};

} // namespace e2d
