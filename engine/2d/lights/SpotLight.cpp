/*
 * Builds spot lights and stores the cosine of each cone angle beside it, so LightUniforms can copy
 * it without trigonometry.
 */
#include "2d/lights/SpotLight.h"

#include <cmath>
#include <new>

namespace e2d {

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range)
{
    auto* light = new (std::nothrow) SpotLight();
    if (!light)
        return nullptr;
    light->setDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    // The angles go through their setters because writing the fields directly would leave the
    // cosines at 0.
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->_range = range;
    light->autorelease();
    return light;
}

void SpotLight::setInnerAngle(float angle)
{
    _innerAngle = angle;
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle)
{
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

} // namespace e2d
