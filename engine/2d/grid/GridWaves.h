#pragma once
// What the wave-driven grid effects keep alike, on vertex grids
// (Grid3DWaveAction) and on tiles (TiledGrid3DWaveAction): the count of
// waves (twirls, jumps), the amplitude and the rate that scales it (the
// accelerated amplitude actions set the rate through the action).

namespace e2d {

class GridWaves {
public:
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }

protected:
    GridWaves() = default;
    ~GridWaves() = default;

    void setWaves(unsigned int waves, float amplitude)
    {
        _waves = waves;
        _amplitude = amplitude;
    }

    // How far the waves have turned at a point of the action (time 0 to 1),
    // in radians: the count of waves in full turns over the whole action.
    float wavePhase(float time) const { return time * 3.1415927f * _waves * 2; }

    unsigned int _waves{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
