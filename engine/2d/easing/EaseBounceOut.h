#pragma once
// Eases the inner action with tweenfunc::bounceEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBounceOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceOut* create(ActionInterval* action);

    EaseBounceOut* clone() const override;
    // Reverses to EaseBounceIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceOut() = default;
};

} // namespace e2d
