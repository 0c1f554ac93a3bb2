#pragma once
// Eases the inner action with tweenfunc::rateEaseOut at a rate (the power of
// the curve).

#include "2d/easing/EaseRateAction.h"

namespace e2d {

class EaseOut : public EaseRateAction {
public:
    // Null when the action is null.
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    // EaseOut with rate 1 / rate over the reversed inner action.
    EaseOut* reverse() const override;
    void update(float time) override;

protected:
    EaseOut() = default;
};

} // namespace e2d
