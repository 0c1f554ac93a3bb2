#pragma once
// A light source for lit rendering. It draws nothing: while it is in a
// running scene it is listed in the scene's lights, its colour is the node
// colour and its position and direction come from its node transform. The
// light flag is a bit that selects which lit objects it reaches.
// Main thread only.

#include "2d/core/Node.h"

#include <cstdint>

namespace e2d {

enum class LightType : int {
    DIRECTIONAL = 0,
    POINT = 1,
    SPOT = 2,
    AMBIENT = 3,
};

class BaseLight : public Node {
public:
    ~BaseLight() override;

    virtual LightType getLightType() const = 0;

    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }
    std::int32_t getLightFlag() const { return _lightFlag; }
    void setLightFlag(std::int32_t flag) { _lightFlag = flag; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    // Lists the light in its scene (once) / takes it off again.
    void onEnter() override;
    void onExit() override;

protected:
    BaseLight() = default;

    // Rotates the node so that its -z axis points along direction.
    void setDirectionFromVector(const Vec3& direction);
    // The node's -z axis in its parent's space, or in the world.
    Vec3 directionInParent() const;
    Vec3 directionInWorld() const;

    float _intensity = 1.0f;
    std::int32_t _lightFlag = 1;
    bool _enabled = true;
};

} // namespace e2d
