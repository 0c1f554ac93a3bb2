#include "2d/grid/ShakyTiles3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    auto* action = new (std::nothrow) ShakyTiles3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, range, shakeZ)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _range = range;
    _shakeZ = shakeZ;
    return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const
{
    return create(_duration, _gridSize, _range, _shakeZ);
}

void ShakyTiles3D::update(float time)
{
    (void)time;
    TiledGrid3D* grid = tiledGrid();
    if (!grid || _range == 0)
        return;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < columns; ++i) {
        for (unsigned int j = 0; j < rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            TileQuad q = grid->restTileAt(pos);
            for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
                corner->x += static_cast<float>(std::rand() % (_range * 2) - _range);
            for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
                corner->y += static_cast<float>(std::rand() % (_range * 2) - _range);
            if (_shakeZ) {
                for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
                    corner->z += static_cast<float>(std::rand() % (_range * 2) - _range);
            }
            grid->setTileAt(pos, q);
        }
    }
}

} // namespace e2d
