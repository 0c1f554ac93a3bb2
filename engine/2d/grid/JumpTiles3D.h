#pragma once
// Tiles jump in depth like a chequerboard: neighbours move out of step.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class JumpTiles3D : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int jumps, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int jumps, float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    void update(float time) override;
    JumpTiles3D* clone() const override;

protected:
    JumpTiles3D() = default;
    unsigned int _jumps{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
