#pragma once
// Waves in the plane: vertical ones move points sideways, horizontal ones
// up and down.

#include "2d/grid/Grid3DWaveAction.h"

namespace e2d {

class Waves : public Grid3DWaveAction {
public:
    // Null when the arguments are refused.
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                          bool vertical);

    void update(float time) override;
    Waves* clone() const override;

protected:
    Waves() = default;

    bool _horizontal{};
    bool _vertical{};
};

} // namespace e2d
