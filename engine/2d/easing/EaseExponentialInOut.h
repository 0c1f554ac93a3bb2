#pragma once
// Eases the inner action with tweenfunc::expoEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseExponentialInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialInOut* create(ActionInterval* action);

    EaseExponentialInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialInOut() = default;
};

} // namespace e2d
