#pragma once
// Eases the inner action with tweenfunc::rateEaseInOut at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"

namespace e2d {

class EaseInOut : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    // EaseInOut with rate 1 / rate over the reversed inner action.
    EaseInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseInOut() = default;
};

} // namespace e2d
