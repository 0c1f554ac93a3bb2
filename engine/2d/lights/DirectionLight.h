#pragma once
// A light from one direction (the node's -z axis), everywhere alike.

#include "2d/lights/BaseLight.h"

namespace e2d {

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);
    DirectionLight() = default;

    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    void setDirection(const Vec3& direction) { setDirectionFromVector(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }
};

} // namespace e2d
