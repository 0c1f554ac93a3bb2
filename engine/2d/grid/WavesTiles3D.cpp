#include "2d/grid/WavesTiles3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new (std::nothrow) WavesTiles3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, waves, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    return true;
}

WavesTiles3D* WavesTiles3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void WavesTiles3D::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < columns; ++i) {
        for (unsigned int j = 0; j < rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            TileQuad q = grid->restTileAt(pos);
            const float z = std::sin(time * pi * _waves * 2 + (q.bl.y + q.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
            q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
            grid->setTileAt(pos, q);
        }
    }
}

} // namespace e2d
