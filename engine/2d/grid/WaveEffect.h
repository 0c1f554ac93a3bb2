#pragma once
// Base of the grid effects driven by a count of waves (twirls, jumps) and an
// amplitude, which the amplitude rate scales (the accelerated amplitude
// actions set the rate). Base is Grid3DAction or TiledGrid3DAction.

#include "2d/grid/Grid3DAction.h"
#include "2d/grid/TiledGrid3DAction.h"

#include <tuple>

namespace e2d {

template <class Base> class WaveEffect : public Base {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
    {
        if (!Base::initWithDuration(duration, gridSize))
            return false;
        _waves = waves;
        _amplitude = amplitude;
        return true;
    }

    using Parameters = std::tuple<unsigned int, float>;
    Parameters parameters() const { return {_waves, _amplitude}; }

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

protected:
    WaveEffect() = default;

    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
