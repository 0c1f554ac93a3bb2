#include "2d/grid/Twirl.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls, float amplitude)
{
    auto* action = new (std::nothrow) Twirl();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, position, twirls, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _twirls = twirls;
    _amplitude = amplitude;
    return true;
}

Twirl* Twirl::clone() const
{
    return create(_duration, _gridSize, _position, _twirls, _amplitude);
}

void Twirl::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const Vec2 c = _position;
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            const Vec2 fromMiddle(i - _gridSize.width / 2.0f, j - _gridSize.height / 2.0f);
            const float r = fromMiddle.length();
            const float amp = 0.1f * _amplitude * _amplitudeRate;
            const float a = r * std::cos(pi / 2.0f + time * pi * _twirls * 2) * amp;
            const float dx = std::sin(a) * (v.y - c.y) + std::cos(a) * (v.x - c.x);
            const float dy = std::cos(a) * (v.y - c.y) - std::sin(a) * (v.x - c.x);
            v.x = c.x + dx;
            v.y = c.y + dy;
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
