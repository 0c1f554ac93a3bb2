#pragma once
// Whole tiles rise and fall in depth as waves run across the grid.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class WavesTiles3D : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    void update(float time) override;
    WavesTiles3D* clone() const override;

protected:
    WavesTiles3D() = default;
    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
