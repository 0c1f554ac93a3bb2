#pragma once
// Turns the target to absolute angles (rotation skew x and y, or the 3D
// rotation), the short way round: never more than 180 degrees per axis.

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace e2d {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);

    RotateTo* clone() const override;
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    // Reduces `start` into (-360, 360) keeping its sign and sets the short
    // way to `destination` in `delta`.
    static void calculateAngles(float& start, float& delta, float destination);

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

} // namespace e2d
