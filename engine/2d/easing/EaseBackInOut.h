#pragma once
// Eases the inner action with tweenfunc::backEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBackInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBackInOut* create(ActionInterval* action);

    EaseBackInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackInOut() = default;
};

} // namespace e2d
