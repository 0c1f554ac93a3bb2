/*
 * Shifts grid points within their own plane by a sine of time and position; clone feeds the stored
 * settings back to create, so a copy starts with the same wave.
 */
#include "2d/grid/Waves.h"

#include <cmath>
#include <new>

namespace e2d {

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical)
{
    return initialised(new (std::nothrow) Waves(), duration, gridSize, waves, amplitude, horizontal, vertical);
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                             bool vertical)
{
    if (!Grid3DWaveAction::initWithDuration(duration, gridSize, waves, amplitude))
        return false;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Waves* Waves::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

void Waves::update(float time)
{
    const float phase = wavePhase(time);
    const float a = _amplitude * _amplitudeRate;
    moveVertices([&](Vec3& v, const Vec2&) {
        // x moves first and the y step reads the moved x, so swapping the two changes the picture
        // when both are on. Points 100 units apart differ by one radian.
        if (_vertical)
            v.x = v.x + std::sin(phase + v.y * 0.01f) * a;
        if (_horizontal)
            v.y = v.y + std::sin(phase + v.x * 0.01f) * a;
    });
}

} // namespace e2d
