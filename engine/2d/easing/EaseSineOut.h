#pragma once
// Eases the inner action with tweenfunc::sineEaseOut (slow end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseSineOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    // Reverses to EaseSineIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineOut() = default;
};

} // namespace e2d
