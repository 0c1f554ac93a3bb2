#pragma once
// The base of the actions that move one number from `from` to `to` over
// their duration (ActionFloat, ActionTween): the two ends, the span taken
// at start and the value at a point of the duration.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ActionFromTo : public ActionInterval {
public:
    void startWithTarget(Node* target) override;

protected:
    ActionFromTo() = default;

    bool initWithRange(float duration, float from, float to);
    // The value at time (0 to 1 of the duration), counted back from `to`.
    float valueAt(float time) const { return _to - _delta * (1.0f - time); }

    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
};

} // namespace e2d
