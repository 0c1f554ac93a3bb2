#include "2d/grid/Waves3D.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new (std::nothrow) Waves3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, waves, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    return true;
}

Waves3D* Waves3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Waves3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            v.z += std::sin(time * pi * _waves * 2 + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate;
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
