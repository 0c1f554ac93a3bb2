#pragma once
// Base of the TiledGrid3DAction effects driven by a count of waves and an
// amplitude (GridWaves).

#include "2d/grid/GridWaves.h"
#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class TiledGrid3DWaveAction : public TiledGrid3DAction, public GridWaves {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

protected:
    TiledGrid3DWaveAction() = default;
};

} // namespace e2d
