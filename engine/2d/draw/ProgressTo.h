#pragma once
// Moves a progress timer's percentage from where it stands to a target
// value. A target that is not a ProgressTimer is refused at start with a
// log line and left alone.

#include "2d/draw/ProgressAction.h"

namespace e2d {

class ProgressTo : public ProgressAction {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    ProgressTo* clone() const override;
    // None: the starting percentage is only known at start.
    ProgressTo* reverse() const override;
    // Takes the timer's percentage as the start.
    void startWithTarget(Node* target) override;

protected:
    ProgressTo() : ProgressAction("ProgressTo") {}
};

} // namespace e2d
