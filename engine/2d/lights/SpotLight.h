#pragma once
// A cone of light from the node's position along its -z axis: full inside
// the inner angle, fading to nothing at the outer angle, and over its range.
// Angles are in radians; each cosine follows its angle.

#include "2d/lights/BaseLight.h"

namespace e2d {

class SpotLight : public BaseLight {
public:
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);
    SpotLight() = default;

    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction) { setDirectionFromVector(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }
    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

protected:
    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 0.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 0.0f;
};

} // namespace e2d
