#pragma once
// Eases the inner action with tweenfunc::circEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCircleActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseCircleActionIn* create(ActionInterval* action);

    EaseCircleActionIn* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionIn() = default;
};

} // namespace e2d
