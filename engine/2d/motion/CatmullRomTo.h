#pragma once
// A CardinalSplineTo with the tension fixed at 0.5.

#include "2d/motion/CardinalSplineTo.h"

namespace e2d {

class CatmullRomTo : public CardinalSplineTo {
public:
    // Null (after a log line) for fewer than two points.
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

protected:
    CatmullRomTo() = default;
};

} // namespace e2d
