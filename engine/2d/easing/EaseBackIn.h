#pragma once
// Eases the inner action with tweenfunc::backEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBackIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackIn* create(ActionInterval* action) { return initialised(new (std::nothrow) EaseBackIn(), action); }

    EaseBackIn* clone() const override { return innerCopy<EaseBackIn>(); }
    // Reverses to EaseBackOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::backEaseIn(time)); }

protected:
    EaseBackIn() = default;
};

} // namespace e2d
