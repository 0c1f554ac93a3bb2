#pragma once
// Eases the inner action with tweenfunc::rateEaseIn at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"

namespace e2d {

class EaseIn : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    // EaseIn with rate 1 / rate over the reversed inner action.
    EaseIn* reverse() const override;
    void update(float time) override;

protected:
    EaseIn() = default;
};

} // namespace e2d
