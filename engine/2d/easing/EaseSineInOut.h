#pragma once
// Eases the inner action with tweenfunc::sineEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

class EaseSineInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineInOut* create(ActionInterval* action)
    {
        return initialised(new (std::nothrow) EaseSineInOut(), action);
    }

    EaseSineInOut* clone() const override { return innerCopy<EaseSineInOut>(); }
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override { return innerReverse<EaseSineInOut>(); }
    void update(float time) override { _inner->update(tweenfunc::sineEaseInOut(time)); }

protected:
    EaseSineInOut() = default;
};

} // namespace e2d
