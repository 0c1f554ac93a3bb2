/*
 * Slides the lines of a grid apart, each line being a single tile. The window size is read at
 * start and kept, so update() only scales it by the time and gives every line the same distance
 * with its own sign.
 */
#include "2d/grid/SplitTiles.h"

#include "2d/core/Director.h"

namespace e2d {

bool SplitTiles::initWithLines(float duration, unsigned int lines, bool rows)
{
    const float count = static_cast<float>(lines);
    if (!TiledGrid3DAction::initWithDuration(duration, rows ? Size(1.0f, count) : Size(count, 1.0f)))
        return false;
    _lines = lines;
    _rows = rows;
    return true;
}

void SplitTiles::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitTiles::update(float time)
{
    float Vec3::*const axis = _rows ? &Vec3::x : &Vec3::y;
    const float distance = (_rows ? _winSize.width : _winSize.height) * time;
    moveTiles([&](TileQuad& q, const Vec2& pos) {
        const unsigned int line = static_cast<unsigned int>(_rows ? pos.y : pos.x);
        // In a window 800 pixels wide at time 0.5, row 0 shifts by -400 and row 1 by +400.
        const float direction = line % 2 == 0 ? -1.0f : 1.0f;
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
            corner->*axis += direction * distance;
    });
}

} // namespace e2d
