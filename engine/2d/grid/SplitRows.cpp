#include "2d/grid/SplitRows.h"

#include "2d/core/Director.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

SplitRows* SplitRows::create(float duration, unsigned int rows)
{
    auto* action = new (std::nothrow) SplitRows();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, rows)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool SplitRows::initWithDuration(float duration, unsigned int rows)
{
    if (!TiledGrid3DAction::initWithDuration(duration, Size(1.0f, static_cast<float>(rows))))
        return false;
    _rows = rows;
    return true;
}

SplitRows* SplitRows::clone() const
{
    return create(_duration, _rows);
}

void SplitRows::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    for (unsigned int j = 0; j < _rows; ++j) {
        const Vec2 pos(0.0f, static_cast<float>(j));
        TileQuad q = grid->restTileAt(pos);
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
            corner->x += direction * _winSize.width * time;
        grid->setTileAt(pos, q);
    }
}

} // namespace e2d
