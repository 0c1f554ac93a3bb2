/*
 * Builds an autoreleased directional light from a direction and a colour, or returns null when the
 * allocation fails.
 */
#include "2d/lights/DirectionLight.h"

#include <new>

namespace e2d {

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color)
{
    auto* light = new (std::nothrow) DirectionLight();
    if (!light)
        return nullptr;
    light->setDirection(direction);
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace e2d
