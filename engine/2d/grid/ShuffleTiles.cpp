#include "2d/grid/ShuffleTiles.h"

#include "math/TruncatedInt.h"

#include <new>

namespace e2d {

void ShuffleTiles::startWithTarget(Node* target)
{
    ShuffledTilesAction::startWithTarget(target);
    _tiles.clear();
    // Without a grid of the effect's size there are no tiles to move.
    if (!tiledGrid())
        return;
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
        // Eased times far outside 0..1 send the tiles to the ends of the int range.
        const float dx = static_cast<float>(truncatedInt(tile.position.x * step.x));
        const float dy = static_cast<float>(truncatedInt(tile.position.y * step.y));
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
            corner->x += dx;
            corner->y += dy;
        }
    });
}

Size ShuffleTiles::getDelta(const Size& pos) const
{
    // The position comes from scripts too: one that names no tile moves nothing.
    const unsigned int rows = truncatedInt<unsigned int>(_gridSize.height);
    const float index = pos.width * _gridSize.height + pos.height;
    if (rows == 0 || !(index >= 0.0f && index < static_cast<float>(_tilesOrder.size())))
        return Size::ZERO;
    const unsigned int n = _tilesOrder[static_cast<std::size_t>(index)];
    const float column = static_cast<float>(n / rows);
    const float row = static_cast<float>(n % rows);
    return Size(static_cast<float>(truncatedInt(column - pos.width)),
                static_cast<float>(truncatedInt(row - pos.height)));
}

} // namespace e2d
