#pragma once
// Eases the inner action with tweenfunc::sineEaseInOut (slow start and end).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseSineInOut : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineInOut* create(ActionInterval* action);

    EaseSineInOut* clone() const override;
    // Reverses to its own class over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineInOut() = default;
};

} // namespace e2d
