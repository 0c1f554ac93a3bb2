#pragma once
// Eases the inner action with tweenfunc::bounceEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseBounceIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseBounceIn* create(ActionInterval* action);

    EaseBounceIn* clone() const override;
    // Reverses to EaseBounceOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceIn() = default;
};

} // namespace e2d
