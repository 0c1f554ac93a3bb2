#pragma once
// Light that reaches every surface alike, whatever its direction.

#include "2d/lights/BaseLight.h"

namespace e2d {

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);
    AmbientLight() = default;

    LightType getLightType() const override { return LightType::AMBIENT; }
};

} // namespace e2d
