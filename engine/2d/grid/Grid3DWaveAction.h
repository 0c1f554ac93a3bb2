#pragma once
// Base of the Grid3DAction effects driven by a count of waves (twirls, jumps)
// and an amplitude, which the amplitude rate scales (the accelerated amplitude
// actions set the rate).

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Grid3DWaveAction : public Grid3DAction {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

protected:
    Grid3DWaveAction() = default;

    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
