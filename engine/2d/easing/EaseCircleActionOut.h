#pragma once
// Eases the inner action with tweenfunc::circEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCircleActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionOut* create(ActionInterval* action);

    EaseCircleActionOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionOut() = default;
};

} // namespace e2d
