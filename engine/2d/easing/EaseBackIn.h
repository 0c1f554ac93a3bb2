#pragma once
// Eases the inner action with tweenfunc::backEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBackIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    // Reverses to EaseBackOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackIn() = default;
};

} // namespace e2d
