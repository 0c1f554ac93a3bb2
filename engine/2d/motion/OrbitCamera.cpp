/*
 * Converts a radius and two angles, each changing linearly with time, into an eye position around
 * the centre. Starting fills in NaN values from the current eye through sphericalRadius and
 * prepares the radians that update reads. Radii are multiplied by the epsilon in update and
 * divided by it when measured, so a measured radius fits straight back in.
 */
#include "2d/motion/OrbitCamera.h"

#include <new>

#include <cmath>

namespace e2d {

namespace {

constexpr float kOrbitEpsilon = 1.1920929e-7f;
constexpr float kOrbitDegreesToRadians = 0.017453292f;
constexpr float kOrbitRadiansToDegrees = 57.29578f;

} // namespace

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return initialised(new (std::nothrow) OrbitCamera(), t, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                       deltaAngleX);
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX)
{
    if (!ActionInterval::initWithDuration(t))
        return false;
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // The deltas are converted once here; the start angles wait for startWithTarget, since they
    // may still be NaN.
    _radDeltaZ = deltaAngleZ * kOrbitDegreesToRadians;
    _radDeltaX = deltaAngleX * kOrbitDegreesToRadians;
    return true;
}

OrbitCamera* OrbitCamera::clone() const
{
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target)
{
    ActionCamera::startWithTarget(target);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // The measured value replaces the NaN, so a later start or clone keeps it instead of measuring
    // again.
    if (std::isnan(_radius))
        _radius = r;
    if (std::isnan(_angleZ))
        _angleZ = zenith * kOrbitRadiansToDegrees;
    if (std::isnan(_angleX))
        _angleX = azimuth * kOrbitRadiansToDegrees;
    _radZ = _angleZ * kOrbitDegreesToRadians;
    _radX = _angleX * kOrbitDegreesToRadians;
}

void OrbitCamera::update(float dt)
{
    const float r = (_radius + _deltaRadius * dt) * kOrbitEpsilon;
    const float za = _radZ + _radDeltaZ * dt;
    const float xa = _radX + _radDeltaX * dt;
    // With za 0 the eye sits on the z axis and xa has no effect; with za at 90 degrees and xa 0 it
    // lies along x.
    const float i = std::sin(za) * std::cos(xa) * r + _center.x;
    const float j = std::sin(za) * std::sin(xa) * r + _center.y;
    const float k = std::cos(za) * r + _center.z;
    setEye(i, j, k);
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    const float x = _eye.x - _center.x;
    const float y = _eye.y - _center.y;
    const float z = _eye.z - _center.z;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // An eye on the z axis through the centre would divide 0 by 0 below; the epsilon makes the
    // azimuth 0.
    if (s == 0.0f)
        s = kOrbitEpsilon;
    // An eye at the centre gets a zenith of 90 degrees and a reported radius of 1, not 0.
    if (r == 0.0f)
        r = kOrbitEpsilon;
    *zenith = std::acos(z / r);
    // asin spans just -90 to 90 degrees, so a negative x is mirrored: x -1 and y 1 give 180 - 45 =
    // 135 degrees.
    if (x < 0)
        *azimuth = static_cast<float>(M_PI) - std::asin(y / s);
    else
        *azimuth = std::asin(y / s);
    *newRadius = r / kOrbitEpsilon;
}

} // namespace e2d
