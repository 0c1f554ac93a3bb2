#pragma once
// Eases the inner action with tweenfunc::quartEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseQuarticActionInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseQuarticActionInOut* create(ActionInterval* action);

    EaseQuarticActionInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionInOut() = default;
};

} // namespace e2d
