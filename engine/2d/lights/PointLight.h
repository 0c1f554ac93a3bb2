#pragma once
// A light at the node's position that fades out over its range.

#include "2d/lights/BaseLight.h"

namespace e2d {

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);
    PointLight() = default;

    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

protected:
    float _range = 0.0f;
};

} // namespace e2d
