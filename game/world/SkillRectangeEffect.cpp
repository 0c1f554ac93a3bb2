/*
 * Scans the cells around the caster once, spawns an effect on each unblocked cell that lies in the
 * rectangle ahead, and then waits for the first of them to end. The constructor limits the size
 * and settles the origin cell. A filled _list is what tells onRender that the scan has been done,
 * and the destructor removes the effects it holds.
 */
#include "world/SkillRectangeEffect.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "connection/ProcMsgMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>
#include <cstdlib>

namespace e2d {

SkillRectangeEffect::SkillRectangeEffect(const std::string& ownerId, int effectId, int delay, int loopTime,
                                         int direction, int x, int y, int length, int width)
    : SpriteSkillEffect(ownerId, effectId, delay, loopTime, direction, x, y), _length(length), _width(width)
{
    if (_length > kMaxReach || _width > kMaxReach) {
        log("SkillRectangeEffect: rectangle %d x %d of effect %d cut to %d cells", _length, _width, effectId,
            kMaxReach);
    }
    // Below 0 nothing is covered; -1 says as much without overflow later.
    _length = std::max(-1, std::min(_length, kMaxReach));
    _width = std::max(-1, std::min(_width, kMaxReach));
    SpriteBase* sprite = caster();
    // NetAttr needs server data, so without it the cell passed in stands.
    if (sprite && sprite->getThingSvrData()) {
        _x = sprite->NetAttr(SpriteBase::kKeyCellX).asInt();
        _y = sprite->NetAttr(SpriteBase::kKeyCellY).asInt();
    }
}

SkillRectangeEffect::~SkillRectangeEffect()
{
    for (SpriteThingEffect*& effect : _list)
        removeEffect(effect);
}

void SkillRectangeEffect::forgetEffects()
{
    SpriteSkillEffect::forgetEffects();
    _list.clear();
}

void SkillRectangeEffect::onRender()
{
    if (_finished)
        return;
    if (!_list.empty()) {
        // The effects are spawned in one scan with the same id, pass count and loop time, so the
        // first stands for the whole list.
        if (_list.front()->isEnd())
            _finished = true;
        return;
    }
    MapBackgroundLayer* map = MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
    if (!map || _effectId < 1)
        return;
    // directionStep answers (0, 0) for these, and with that step the tests below would accept the
    // full square instead of a rectangle.
    if (_direction < 0 || _direction > 7) {
        log("SkillRectangeEffect: effect %d refused: direction %d is not 0..7", _effectId, _direction);
        _finished = true;
        return;
    }
    // Every cell of a rectangle that cannot reach the grid is blocked.
    if (_x < -_length || _y < -_length || _x > map->getLogicWidth() + _length || _y > map->getLogicHeight() + _length)
        return;
    int dx = 0;
    int dy = 0;
    SpriteBase::directionStep(_direction, &dx, &dy);
    // Offsets strictly below half are kept: width 3 gives half 2, so offsets -1, 0 and 1. Width 0
    // or -1 gives half 0 and keeps nothing.
    const int half = (_width + 1) / 2; // width / 2 rounded up
    const int reach = _length;
    for (int i = _x - reach; i <= _x + reach; ++i) {
        for (int j = _y - reach; j <= _y + reach; ++j) {
            // Steps ahead on each axis; a negative value lies behind the caster. For direction 2
            // the step is (1, 0), so a is i - _x and b stays 0.
            const int a = (i - _x) * dx;
            const int b = (j - _y) * dy;
            if (a < 0 || a > reach || b < 0 || b > reach)
                continue;
            // The cross product measures the distance sideways from the line of the direction. For
            // direction 2 it is the row offset; for direction 3 it is the difference between the
            // column and row offsets, which leaves a diagonal band.
            if (std::abs((i - _x) * dy - (j - _y) * dx) >= half)
                continue;
            if (map->getLogicBlock(i, j))
                continue;
            SpriteThingEffect* effect = spawnEffect(_effectId, 0, 1, _loopTime);
            // Effects already in _list stay and are waited for; if there are none yet, the next
            // call scans again.
            if (!effect)
                return;
            if (Node* container = effect->getSprite())
                container->setPosition(map->logicPos2PixesPos(i, j));
            effect->setLocalZOrder(0);
            _list.push_back(effect);
        }
    }
}

} // namespace e2d
