#pragma once
// Eases the inner action with tweenfunc::cubicEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCubicActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionOut* create(ActionInterval* action);

    EaseCubicActionOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionOut() = default;
};

} // namespace e2d
