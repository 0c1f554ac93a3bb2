#pragma once
// Eases the inner action with tweenfunc::sineEaseIn (slow start).

#include "2d/easing/ActionEase.h"

namespace e2d {

class EaseSineIn : public ActionEase {
public:
    // Null when the action is null.
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    // Reverses to EaseSineOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineIn() = default;
};

} // namespace e2d
