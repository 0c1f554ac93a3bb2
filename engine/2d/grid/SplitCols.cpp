#include "2d/grid/SplitCols.h"

#include "2d/core/Director.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

SplitCols* SplitCols::create(float duration, unsigned int cols)
{
    auto* action = new (std::nothrow) SplitCols();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, cols)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool SplitCols::initWithDuration(float duration, unsigned int cols)
{
    if (!TiledGrid3DAction::initWithDuration(duration, Size(static_cast<float>(cols), 1.0f)))
        return false;
    _cols = cols;
    return true;
}

SplitCols* SplitCols::clone() const
{
    return create(_duration, _cols);
}

void SplitCols::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    for (unsigned int i = 0; i < _cols; ++i) {
        const Vec2 pos(static_cast<float>(i), 0.0f);
        TileQuad q = grid->restTileAt(pos);
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr})
            corner->y += direction * _winSize.height * time;
        grid->setTileAt(pos, q);
    }
}

} // namespace e2d
