#pragma once
// Gives its target an extra look-at transform (eye, center, up) about the
// target's anchor point. The vectors are applied at once when set, so they
// need a target: without one they are stored and the change waits for the
// next refresh. The base action does nothing over its duration; OrbitCamera
// moves the eye.

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace e2d {

class ActionCamera : public ActionInterval {
public:
    // Duration 0, the default eye one float epsilon in front of the centre.
    static ActionCamera* create();

    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    void startWithTarget(Node* target) override;
    // A new camera action with the defaults: neither the vectors nor the
    // duration are copied.
    ActionCamera* clone() const override;
    ActionInterval* reverse() const override;
    void update(float time) override;

protected:
    ActionCamera() = default;

    void updateTransform();

    Vec3 _center{0.0f, 0.0f, 0.0f};
    Vec3 _eye{0.0f, 0.0f, 1.1920929e-7f};
    Vec3 _up{0.0f, 1.0f, 0.0f};
};

} // namespace e2d
