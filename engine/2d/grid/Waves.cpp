#include "2d/grid/Waves.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical)
{
    auto* action = new (std::nothrow) Waves();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                             bool vertical)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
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
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const float a = _amplitude * _amplitudeRate;
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            if (_vertical)
                v.x = v.x + std::sin(time * pi * _waves * 2 + v.y * 0.01f) * a;
            if (_horizontal)
                v.y = v.y + std::sin(time * pi * _waves * 2 + v.x * 0.01f) * a;
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
