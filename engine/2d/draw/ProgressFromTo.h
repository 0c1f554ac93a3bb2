#pragma once
// Moves a progress timer's percentage between two given values. A target
// that is not a ProgressTimer is refused at start with a log line and left
// alone.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ProgressTimer;

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // From and to exchanged.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressFromTo() = default;

    float _to = 0.0f;
    float _from = 0.0f;
    ProgressTimer* _timer = nullptr;
};

} // namespace e2d
