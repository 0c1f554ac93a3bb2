#pragma once
// The inner grid points sway in x and y like the surface of a liquid; the
// border stays put.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Liquid : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    void update(float time) override;
    Liquid* clone() const override;

protected:
    Liquid() = default;
    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
