#include "2d/grid/ShuffleTiles.h"

#include "algorithm"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    auto* action = new (std::nothrow) ShuffleTiles();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, seed)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    return true;
}

ShuffleTiles* ShuffleTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

void ShuffleTiles::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    if (_seed != static_cast<unsigned int>(-1))
        std::srand(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.assign(_tilesCount, 0);
    for (unsigned int k = 0; k < _tilesCount; ++k)
        _tilesOrder[k] = k;
    for (int k = static_cast<int>(_tilesCount) - 1; k >= 0; --k) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % static_cast<unsigned int>(k + 1);
        std::swap(_tilesOrder[static_cast<unsigned int>(k)], _tilesOrder[j]);
    }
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
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    std::size_t t = 0;
    for (unsigned int i = 0; i < columns; ++i) {
        for (unsigned int j = 0; j < rows; ++j, ++t) {
            Tile& tile = _tiles[t];
            tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            TileQuad q = grid->restTileAt(pos);
            const float dx = static_cast<float>(static_cast<int>(tile.position.x * step.x));
            const float dy = static_cast<float>(static_cast<int>(tile.position.y * step.y));
            for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
                corner->x += dx;
                corner->y += dy;
            }
            grid->setTileAt(pos, q);
        }
    }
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
