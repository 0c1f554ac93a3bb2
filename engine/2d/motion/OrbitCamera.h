#pragma once
// Moves the camera eye of its target over a sphere about the centre: the
// radius and the two angles (degrees) start at the given values and change
// by their deltas over the duration. The radius counts float epsilons, so
// the default eye lies at radius 1. A NaN radius or start angle is taken
// from where the eye is when the action starts.

#include "2d/motion/ActionCamera.h"

namespace e2d {

class OrbitCamera : public ActionCamera {
public:
    static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                               float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);

    // The current eye relative to the centre: radius (in epsilons), zenith
    // and azimuth (radians).
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    OrbitCamera() = default;

    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace e2d
