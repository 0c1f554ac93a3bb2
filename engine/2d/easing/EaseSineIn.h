#pragma once
// Eases the inner action with tweenfunc::sineEaseIn (slow start).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseSineIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineIn* create(ActionInterval* action) { return initialised(new (std::nothrow) EaseSineIn(), action); }

    EaseSineIn* clone() const override { return innerCopy<EaseSineIn>(); }
    // Reverses to EaseSineOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override { _inner->update(tweenfunc::sineEaseIn(time)); }

protected:
    EaseSineIn() = default;
};

} // namespace e2d
