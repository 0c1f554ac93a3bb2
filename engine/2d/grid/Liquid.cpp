#include "2d/grid/Liquid.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new (std::nothrow) Liquid();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, waves, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    return true;
}

Liquid* Liquid::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Liquid::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const float a = _amplitude * _amplitudeRate;
    for (unsigned int i = 1; i < columns; ++i) {
        for (unsigned int j = 1; j < rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            const Vec3 rest = grid->restVertexAt(pos);
            Vec3 v = rest;
            v.x = rest.x + std::sin(time * pi * _waves * 2 + rest.x * 0.01f) * a;
            v.y = rest.y + std::sin(time * pi * _waves * 2 + rest.y * 0.01f) * a;
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
