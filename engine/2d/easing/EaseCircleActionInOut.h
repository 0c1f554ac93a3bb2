#pragma once
// Eases the inner action with tweenfunc::circEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCircleActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionInOut* create(ActionInterval* action);

    EaseCircleActionInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionInOut() = default;
};

} // namespace e2d
