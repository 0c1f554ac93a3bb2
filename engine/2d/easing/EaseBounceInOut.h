#pragma once
// Eases the inner action with tweenfunc::bounceEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBounceInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceInOut* create(ActionInterval* action);

    EaseBounceInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceInOut() = default;
};

} // namespace e2d
