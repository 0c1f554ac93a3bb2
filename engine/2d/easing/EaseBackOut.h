#pragma once
// Eases the inner action with tweenfunc::backEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseBackOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackOut* create(ActionInterval* action) { return initialised(new (std::nothrow) EaseBackOut(), action); }

    EaseBackOut* clone() const override { return innerCopy<EaseBackOut>(); }
    // Reverses to EaseBackIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::backEaseOut(time)); }

protected:
    EaseBackOut() = default;
};

} // namespace e2d
