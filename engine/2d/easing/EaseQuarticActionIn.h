#pragma once
// Eases the inner action with tweenfunc::quartEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuarticActionIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionIn* create(ActionInterval* action);

    EaseQuarticActionIn* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionIn() = default;
};

} // namespace e2d
