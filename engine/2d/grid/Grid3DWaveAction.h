#pragma once
// Base of the Grid3DAction effects driven by a count of waves and an
// amplitude (GridWaves).

#include "2d/grid/Grid3DAction.h"
#include "2d/grid/GridWaves.h"

namespace e2d {

class Grid3DWaveAction : public Grid3DAction, public GridWaves {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

protected:
    Grid3DWaveAction() = default;
};

} // namespace e2d
