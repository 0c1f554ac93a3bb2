/*
 * Turns each vertex about a centre by an angle that swings with the wave phase and grows with the
 * distance from the grid's middle. That distance is counted in cells, while the centre is in the
 * vertices' own coordinates, so the two points are independent.
 */
#include "2d/grid/Twirl.h"

#include <cmath>
#include <new>

namespace e2d {

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls, float amplitude)
{
    return initialised(new (std::nothrow) Twirl(), duration, gridSize, position, twirls, amplitude);
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude)
{
    if (!Grid3DWaveAction::initWithDuration(duration, gridSize, twirls, amplitude))
        return false;
    _position = position;
    return true;
}

Twirl* Twirl::clone() const
{
    return create(_duration, _gridSize, _position, _waves, _amplitude);
}

void Twirl::update(float time)
{
    const float pi = 3.1415927f;
    const float phase = wavePhase(time);
    const Vec2 c = _position;
    moveVertices([&](Vec3& v, const Vec2& pos) {
        const Vec2 fromMiddle(pos.x - _gridSize.width / 2.0f, pos.y - _gridSize.height / 2.0f);
        const float r = fromMiddle.length();
        const float amp = 0.1f * _amplitude * _amplitudeRate;
        // cos(pi / 2 + phase) equals -sin(phase), so the angle is about 0 at phase 0 and the
        // picture is then untwisted.
        const float a = r * std::cos(pi / 2.0f + phase) * amp;
        // A plain rotation by a, which keeps the distance to the centre: for a = pi / 2, a point
        // 10 to the right goes to 10 below. Both parts are computed before v changes, since each
        // needs the old x and y.
        const float dx = std::sin(a) * (v.y - c.y) + std::cos(a) * (v.x - c.x);
        const float dy = std::cos(a) * (v.y - c.y) - std::sin(a) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
    });
}

} // namespace e2d
