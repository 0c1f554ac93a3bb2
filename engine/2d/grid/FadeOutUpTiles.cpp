/*
 * Judges a tile by its row alone and changes only its height, so the tiles of a row flatten
 * together towards their middle line.
 */
#include "2d/grid/FadeOutUpTiles.h"

#include <cmath>
#include <new>

namespace e2d {

float FadeOutUpTiles::testFunc(const Size& pos, float time)
{
    const float s = _gridSize.height * time;
    if (s == 0.0f)
        return 1.0f;
    return std::pow(pos.height / s, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    TileQuad q = grid->restTileAt(pos);
    // Half the lost height comes off each edge: a step of 20 at distance 0.5 moves both by 5.
    const float h = grid->getStep().y / 2.0f * (1.0f - distance);
    q.bl.y += h;
    q.br.y += h;
    q.tl.y -= h;
    q.tr.y -= h;
    grid->setTileAt(pos, q);
}

} // namespace e2d
