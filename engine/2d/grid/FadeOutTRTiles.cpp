/*
 * On each update testFunc says how much of a tile remains, and the tile is then switched off,
 * shrunk or shown whole. Shrinking starts from the rest tile, so no frame builds on the one
 * before.
 */
#include "2d/grid/FadeOutTRTiles.h"

#include <cmath>
#include <new>

namespace e2d {

float FadeOutTRTiles::testFunc(const Size& pos, float time)
{
    // At time 0 this is zero and the tile stays whole. On a 10 x 10 grid at time 0.5 it is 10, so
    // tile (4, 4) gets 0.8 to the sixth, about 0.26.
    const float s = _gridSize.width * time + _gridSize.height * time;
    if (s == 0.0f)
        return 1.0f;
    return std::pow((pos.width + pos.height) / s, 6.0f);
}

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    TileQuad q = grid->restTileAt(pos);
    const Vec2 step = grid->getStep();
    // Each side moves in by half of what is lost, which keeps the tile centred: at distance 0.5
    // that is a quarter step.
    const float hx = step.x / 2.0f * (1.0f - distance);
    const float hy = step.y / 2.0f * (1.0f - distance);
    q.bl.x += hx;
    q.bl.y += hy;
    q.br.x -= hx;
    q.br.y += hy;
    q.tl.x += hx;
    q.tl.y -= hy;
    q.tr.x -= hx;
    q.tr.y -= hy;
    grid->setTileAt(pos, q);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos)
{
    setTileAt(pos, restTileAt(pos));
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos)
{
    setTileAt(pos, TileQuad{});
}

void FadeOutTRTiles::update(float time)
{
    forEachTile([this, time](TiledGrid3D&, const Vec2& pos) {
        const float distance = testFunc(Size(pos.x, pos.y), time);
        if (distance == 0.0f)
            turnOffTile(pos);
        else if (distance < 1.0f)
            transformTile(pos, distance);
        else
            turnOnTile(pos);
    });
}

} // namespace e2d
