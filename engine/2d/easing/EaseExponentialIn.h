#pragma once
// Eases the inner action with tweenfunc::expoEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseExponentialIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseExponentialIn* create(ActionInterval* action);

    EaseExponentialIn* clone() const override;
    // Reverses to EaseExponentialOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialIn() = default;
};

} // namespace e2d
