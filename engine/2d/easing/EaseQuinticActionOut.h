#pragma once
// Eases the inner action with tweenfunc::quintEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuinticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionOut* create(ActionInterval* action);

    EaseQuinticActionOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionOut() = default;
};

} // namespace e2d
