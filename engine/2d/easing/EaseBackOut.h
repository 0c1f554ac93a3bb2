#pragma once
// Eases the inner action with tweenfunc::backEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBackOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    // Reverses to EaseBackIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackOut() = default;
};

} // namespace e2d
