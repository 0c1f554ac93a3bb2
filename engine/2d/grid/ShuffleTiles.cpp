#include "2d/grid/ShuffleTiles.h"

#include <new>

namespace e2d {

void ShuffleTiles::startWithTarget(Node* target)
{
    ShuffledTilesAction::startWithTarget(target);
    _tiles.clear();
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < columns; ++i)
        for (unsigned int j = 0; j < rows; ++j)
            _tiles.push_back(Tile{Vec2::ZERO, getDelta(Size(static_cast<float>(i), static_cast<float>(j)))});
}

void ShuffleTiles::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid || _tiles.empty())
        return;
    const Vec2 step = grid->getStep();
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    moveTiles([&](TileQuad& q, const Vec2& pos) {
        Tile& tile = _tiles[static_cast<unsigned int>(pos.x) * rows + static_cast<unsigned int>(pos.y)];
        tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
        const float dx = static_cast<float>(static_cast<int>(tile.position.x * step.x));
        const float dy = static_cast<float>(static_cast<int>(tile.position.y * step.y));
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
            corner->x += dx;
            corner->y += dy;
        }
    });
}

Size ShuffleTiles::getDelta(const Size& pos) const
{
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const unsigned int index = static_cast<unsigned int>(pos.width * _gridSize.height + pos.height);
    if (rows == 0 || index >= _tilesOrder.size())
        return Size::ZERO;
    const unsigned int n = _tilesOrder[index];
    const float column = static_cast<float>(n / rows);
    const float row = static_cast<float>(n % rows);
    return Size(static_cast<float>(static_cast<int>(column - pos.width)),
                static_cast<float>(static_cast<int>(row - pos.height)));
}

} // namespace e2d
