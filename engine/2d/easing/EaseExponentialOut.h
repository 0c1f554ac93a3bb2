#pragma once
// Eases the inner action with tweenfunc::expoEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseExponentialOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialOut* create(ActionInterval* action);

    EaseExponentialOut* clone() const override;
    // Reverses to EaseExponentialIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialOut() = default;
};

} // namespace e2d
