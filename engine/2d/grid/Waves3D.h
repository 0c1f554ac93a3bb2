#pragma once
// Waves run across the picture in depth: every grid point rises and falls.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Waves3D : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    void update(float time) override;
    Waves3D* clone() const override;

protected:
    Waves3D() = default;
    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
