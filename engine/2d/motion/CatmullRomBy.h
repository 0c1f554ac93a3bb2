#pragma once
// A CardinalSplineBy with the tension fixed at 0.5.

#include "2d/motion/CardinalSplineBy.h"

namespace e2d {

class CatmullRomBy : public CardinalSplineBy {
public:
    // Null (after a log line) for fewer than two points.
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace e2d
