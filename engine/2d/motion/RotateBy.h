#pragma once
// Turns the target by relative angles (rotation skew x and y, or the 3D
// rotation).

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace e2d {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override { return remade<RotateBy>(_argument); }
    RotateBy* reverse() const override { return remade<RotateBy>(-_argument); }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    // A new T made with these angles in the way this action was made (x and
    // y, or 3D).
    template <class T> T* remade(const Vec3& angles) const
    {
        return _is3D ? T::create(_duration, angles) : T::create(_duration, angles.x, angles.y);
    }

    bool _is3D = false;
    // The angles create was given: the turn here, the end for RotateTo.
    Vec3 _argument;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

} // namespace e2d
