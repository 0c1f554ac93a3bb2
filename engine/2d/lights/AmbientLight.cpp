/*
 * Creates an autoreleased ambient light that stores its colour as the node colour, or null when
 * allocation fails.
 */
#include "2d/lights/AmbientLight.h"

#include <new>

namespace e2d {

AmbientLight* AmbientLight::create(const Color3B& color)
{
    auto* light = new (std::nothrow) AmbientLight();
    if (!light)
        return nullptr;
    light->setColor(color);
    light->autorelease();
    return light;
}

} // namespace e2d
