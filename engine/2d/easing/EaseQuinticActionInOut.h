#pragma once
// Eases the inner action with tweenfunc::quintEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuinticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionInOut* create(ActionInterval* action);

    EaseQuinticActionInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionInOut() = default;
};

} // namespace e2d
