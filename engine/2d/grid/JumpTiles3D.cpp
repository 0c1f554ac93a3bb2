#include "2d/grid/JumpTiles3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int jumps, float amplitude)
{
    auto* action = new (std::nothrow) JumpTiles3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, jumps, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int jumps, float amplitude)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _jumps = jumps;
    _amplitude = amplitude;
    return true;
}

JumpTiles3D* JumpTiles3D::clone() const
{
    return create(_duration, _gridSize, _jumps, _amplitude);
}

void JumpTiles3D::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const float a = _amplitude * _amplitudeRate;
    const float even = std::sin(pi * time * _jumps * 2) * a;
    const float odd = std::sin(pi * (time * _jumps * 2 + 1)) * a;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < columns; ++i) {
        for (unsigned int j = 0; j < rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            TileQuad q = grid->restTileAt(pos);
            const float dz = (i + j) % 2 == 0 ? even : odd;
            for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
                corner->z += dz;
            grid->setTileAt(pos, q);
        }
    }
}

} // namespace e2d
