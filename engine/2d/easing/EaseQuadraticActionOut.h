#pragma once
// Eases the inner action with tweenfunc::quadEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuadraticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionOut* create(ActionInterval* action);

    EaseQuadraticActionOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionOut() = default;
};

} // namespace e2d
