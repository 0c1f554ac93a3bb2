#pragma once
// Moves a progress timer's percentage between two given values. A target
// that is not a ProgressTimer is refused at start with a log line and left
// alone.

#include "2d/draw/ProgressAction.h"

namespace e2d {

class ProgressFromTo : public ProgressAction {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // From and to exchanged.
    ProgressFromTo* reverse() const override;

protected:
    ProgressFromTo() : ProgressAction("ProgressFromTo") {}
};

} // namespace e2d
