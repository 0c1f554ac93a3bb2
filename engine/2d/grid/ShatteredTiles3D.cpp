#include "2d/grid/ShatteredTiles3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ)
{
    auto* action = new (std::nothrow) ShatteredTiles3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, range, shatterZ)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _range = range;
    _shatterZ = shatterZ;
    return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const
{
    return create(_duration, _gridSize, _range, _shatterZ);
}

void ShatteredTiles3D::update(float time)
{
    (void)time;
    TiledGrid3D* grid = tiledGrid();
    if (!grid || _once)
        return;
    if (_range != 0) {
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
                if (_shatterZ) {
                    for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
                        corner->z += static_cast<float>(std::rand() % (_range * 2) - _range);
                }
                grid->setTileAt(pos, q);
            }
        }
    }
    _once = true;
}

} // namespace e2d
