#pragma once
// Moves a progress timer's percentage from where it stands to a target
// value. A target that is not a ProgressTimer is refused at start with a
// log line and left alone.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ProgressTimer;

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    ProgressTo* clone() const override;
    // None: the starting percentage is only known at start.
    ProgressTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressTo() = default;

    float _to = 0.0f;
    float _from = 0.0f;
    ProgressTimer* _timer = nullptr;
};

} // namespace e2d
