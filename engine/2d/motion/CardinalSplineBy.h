#pragma once
// Moves the target along a cardinal spline through control points relative
// to its position when the action starts.

#include "2d/motion/CardinalSplineTo.h"

namespace e2d {

class CardinalSplineBy : public CardinalSplineTo {
public:
    // Null (after a log line) for fewer than two points.
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    // Retraces the relative path backwards, ending at the negated last point.
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPosition) override;

protected:
    CardinalSplineBy() = default;

    // The points of the reversed relative path.
    static PointArray* reversedRelativePath(const PointArray* points);

    Vec2 _startPosition;
};

} // namespace e2d
