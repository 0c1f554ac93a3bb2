#pragma once
// Eases the inner action with tweenfunc::cubicEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCubicActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionIn* create(ActionInterval* action);

    EaseCubicActionIn* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionIn() = default;
};

} // namespace e2d
