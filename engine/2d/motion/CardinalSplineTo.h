#pragma once
// Moves the target along a cardinal spline through absolute control points.
// Outside moves seen between two frames are added to that frame's position
// (and accumulated), so the path follows a node that something else moves.

#include "2d/actions/ActionInterval.h"
#include "2d/motion/PointArray.h"
#include "math/Vec2.h"

namespace e2d {

// The point of the spline segment between p1 and p2 at local time t.
Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

class CardinalSplineTo : public ActionInterval {
public:
    // Null (after a log line) for fewer than two points: a path needs a
    // segment.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    bool initWithDuration(float duration, PointArray* points, float tension);

    PointArray* getPoints() const { return _points; }
    // A null array is refused (with a log line) and the old points stay.
    void setPoints(PointArray* points);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // Applies a computed position to the target. Scripts may call it on an
    // action that is not running: without a target it logs and does nothing.
    virtual void updatePosition(const Vec2& newPosition);

    ~CardinalSplineTo() override;

protected:
    CardinalSplineTo() = default;

    static void logUntargetedPosition(const char* className, const Vec2& position);

    PointArray* _points = nullptr;
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

} // namespace e2d
