#pragma once
// Rings of waves spread in depth from a centre, fading towards the radius.

#include "2d/grid/Grid3DWaveAction.h"

namespace e2d {

class Ripple3D : public Grid3DWaveAction {
public:
    // Null when the arguments are refused.
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                          float amplitude);
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Ripple3D* clone() const override;

protected:
    Ripple3D() = default;

    Vec2 _position{};
    float _radius{};
};

} // namespace e2d
