#pragma once
// Eases the inner action with tweenfunc::quadEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuadraticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuadraticActionInOut* create(ActionInterval* action);

    EaseQuadraticActionInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionInOut() = default;
};

} // namespace e2d
