/*
 * Builds an autoreleased point light from a position, a colour and a range, or returns null when
 * allocation fails.
 */
#include "2d/lights/PointLight.h"

#include <new>

namespace e2d {

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range)
{
    auto* light = new (std::nothrow) PointLight();
    if (!light)
        return nullptr;
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
    light->autorelease();
    return light;
}

} // namespace e2d
