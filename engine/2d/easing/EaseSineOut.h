#pragma once
// Eases the inner action with tweenfunc::sineEaseOut (slow end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseSineOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineOut* create(ActionInterval* action) { return initialised(new (std::nothrow) EaseSineOut(), action); }

    EaseSineOut* clone() const override { return innerCopy<EaseSineOut>(); }
    // Reverses to EaseSineIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::sineEaseOut(time)); }

protected:
    EaseSineOut() = default;
};

} // namespace e2d
