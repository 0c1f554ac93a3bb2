#pragma once
// Eases the inner action with tweenfunc::quadEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuadraticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionIn* create(ActionInterval* action);

    EaseQuadraticActionIn* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionIn() = default;
};

} // namespace e2d
