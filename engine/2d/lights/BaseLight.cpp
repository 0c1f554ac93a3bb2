/*
 * Registers a light with its scene while it is entered and converts between direction vectors and
 * node rotation. The scene's list holds plain pointers without retaining them, so onExit has to
 * take the light off again.
 */
#include "2d/lights/BaseLight.h"

#include "2d/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace e2d {

namespace {
constexpr float kLightDegreesPerRadian = 57.29578f;
} // namespace

BaseLight::~BaseLight() = default;

void BaseLight::onEnter()
{
    if (Scene* scene = getScene()) {
        std::vector<BaseLight*>& lights = scene->_lights;
        if (std::find(lights.begin(), lights.end(), this) == lights.end())
            lights.push_back(this);
    }
    Node::onEnter();
}

void BaseLight::onExit()
{
    if (Scene* scene = getScene()) {
        std::vector<BaseLight*>& lights = scene->_lights;
        auto found = std::find(lights.begin(), lights.end(), this);
        if (found != lights.end())
            lights.erase(found);
    }
    Node::onExit();
}

void BaseLight::setDirectionFromVector(const Vec3& direction)
{
    // Yaw turns -z towards the horizontal part of the direction and pitch tilts it up or down.
    // (-1, 0, 0) gives yaw 90 and pitch 0. The length of the vector does not matter.
    const float yaw = std::atan2(-direction.x, -direction.z) * kLightDegreesPerRadian;
    const float pitch = -std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) *
                        kLightDegreesPerRadian;
    setRotation3D(Vec3(pitch, yaw, 0.0f));
}

Vec3 BaseLight::directionInParent() const
{
    const Mat4& m = getNodeToParentTransform();
    // Elements 8 to 10 are the matrix's z axis; the result carries the node's scale and is not
    // normalised.
    return Vec3(-m.m[8], -m.m[9], -m.m[10]);
}

Vec3 BaseLight::directionInWorld() const
{
    const Mat4 m = getNodeToWorldTransform();
    return Vec3(-m.m[8], -m.m[9], -m.m[10]);
}

} // namespace e2d
