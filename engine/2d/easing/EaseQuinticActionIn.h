#pragma once
// Eases the inner action with tweenfunc::quintEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuinticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuinticActionIn* create(ActionInterval* action);

    EaseQuinticActionIn* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionIn() = default;
};

} // namespace e2d
