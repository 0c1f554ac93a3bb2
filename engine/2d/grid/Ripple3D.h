#pragma once
// Rings of waves spread in depth from a centre, fading towards the radius.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Ripple3D : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                          float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Ripple3D* clone() const override;

protected:
    Ripple3D() = default;
    Vec2 _position{};
    float _radius{};
    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
