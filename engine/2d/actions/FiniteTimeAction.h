#pragma once
// An action with a duration: the base of interval and instant actions.

#include "2d/actions/Action.h"

namespace e2d {

class FiniteTimeAction : public Action {
public:
    // Seconds; 0 until a subclass sets it.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace e2d
