#pragma once
// Where a pointer (a finger, the mouse) is, was one move before and started,
// for Touch and EventMouse. The points are kept in view coordinates; the
// getLocation family converts them to GL coordinates through the director.

#include "math/Vec2.h"

namespace e2d {

class PointerTrail {
public:
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

protected:
    // The pointer moves to (x, y); the first move also captures the start
    // point and, when firstMoveHasNoDelta, makes the previous point equal to
    // it too.
    void moveTo(float x, float y, bool firstMoveHasNoDelta);

private:
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace e2d
