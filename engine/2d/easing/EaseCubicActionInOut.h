#pragma once
// Eases the inner action with tweenfunc::cubicEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseCubicActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseCubicActionInOut* create(ActionInterval* action);

    EaseCubicActionInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionInOut() = default;
};

} // namespace e2d
