#include "2d/grid/TurnOffTiles.h"

#include "algorithm"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    auto* action = new (std::nothrow) TurnOffTiles();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, seed)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    return true;
}

TurnOffTiles* TurnOffTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

void TurnOffTiles::startWithTarget(Node* target)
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
}

void TurnOffTiles::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    const unsigned int off = static_cast<unsigned int>(time * _tilesCount);
    for (unsigned int k = 0; k < _tilesCount && k < _tilesOrder.size(); ++k) {
        const unsigned int n = _tilesOrder[k];
        const Vec2 pos(static_cast<float>(static_cast<unsigned int>(n / _gridSize.height)),
                       static_cast<float>(n % rows));
        if (k < off)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize)
{
    return create(duration, gridSize, 0);
}

void TurnOffTiles::turnOnTile(const Vec2& pos)
{
    setTileAt(pos, restTileAt(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos)
{
    setTileAt(pos, TileQuad{});
}

} // namespace e2d
