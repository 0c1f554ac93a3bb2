#pragma once
// Waves in the plane: vertical ones move points sideways, horizontal ones
// up and down.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Waves : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                          bool vertical);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    void update(float time) override;
    Waves* clone() const override;

protected:
    Waves() = default;
    unsigned int _waves{};
    float _amplitude{};
    bool _horizontal{};
    bool _vertical{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
