#pragma once
// Eases the inner action with tweenfunc::quartEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuarticActionOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionOut* create(ActionInterval* action);

    EaseQuarticActionOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionOut() = default;
};

} // namespace e2d
