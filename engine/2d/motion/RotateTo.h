#pragma once
// Turns the target to absolute angles (rotation skew x and y, or the 3D
// rotation), the short way round: never more than 180 degrees per axis.

#include "2d/motion/RotateBy.h"

namespace e2d {

class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    // The angles are the end; the turn is set at each start.
    using RotateBy::initWithDuration;

    RotateTo* clone() const override { return remade<RotateTo>(_argument); }
    // A turn to fixed angles has no opposite.
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    RotateTo() = default;

    // Reduces `start` into (-360, 360) keeping its sign and sets the short
    // way to `destination` in `delta`.
    static void calculateAngles(float& start, float& delta, float destination);
};

} // namespace e2d
