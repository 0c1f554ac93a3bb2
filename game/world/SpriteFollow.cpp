/*
 * Moves a follower in step with the server. An order through moveToPos is checked, starts the
 * slide, is written to the attributes and then sent; a stop sets both cell pairs to the final
 * cell, sends that and falls back to idle. Each finished step and each detach is passed on to a
 * script listener, if one is registered.
 */
#include "world/SpriteFollow.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"

namespace e2d {

SpriteFollow::SpriteFollow(SvrerData* data) : SpriteThing(data) {}

SpriteFollow::~SpriteFollow() = default;

void SpriteFollow::moveToPos(int x, int y)
{
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    WorldMap* map = store->getMap();
    // Valid cells run from 0 to one below the size: on a map 100 cells wide, x = 99 is taken and x
    // = 100 refused.
    if (!map || x < 0 || y < 0 || x >= map->getLogicWidth() || y >= map->getLogicHeight()) {
        log("SpriteFollow: move of \"%s\" to (%d, %d) refused: %s", entityId().c_str(), x, y,
            map ? "off the map" : "no current map");
        return;
    }
    cancleMoving();
    // The facing is measured from where the sprite is drawn now, which can be between two cells;
    // without a sprite the logic cell stands in.
    const Vec2 from = _rootSprite ? _rootSprite->getPosition()
                                  : store->logicPos2PixesPos(static_cast<float>(_pAttr[kPLogicX]),
                                                             static_cast<float>(_pAttr[kPLogicY]));
    const int direction = pixelDirection(from, store->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y)));
    notifyFollowerPos(direction, x, y);
    if (_svrData) {
        _svrData->setNetValue(kKeyCellX, x);
        _svrData->setNetValue(kKeyCellY, y);
        _svrData->setNetValue(kKeyDirection, direction);
    }
    store->sendFollowMoving(0, direction, x, y);
}

void SpriteFollow::notifyStopMove(int, int x, int y)
{
    cancleMoving();
    actionReset();
    _pAttr[kPSettledX] = _pAttr[kPLogicX] = x;
    _pAttr[kPSettledY] = _pAttr[kPLogicY] = y;
    if (_svrData) {
        _svrData->setNetValue(kKeyCellX, x);
        _svrData->setNetValue(kKeyCellY, y);
    }
    setLogicPos(x, y);
    // The server hears the direction the follower last moved in.
    ProcMsgMgr::getInstance()->sendFollowMoving(2, NetAttr(kKeyDirection).asInt(), x, y);
    doIdle();
}

void SpriteFollow::onMoveActionOverCallback(float duration)
{
    // Everything this object needs is taken before the step's end runs
    // scripts, which may remove the follower.
    const int x = _pAttr[kPLogicX];
    const int y = _pAttr[kPLogicY];
    if (_svrData) {
        _svrData->setNetValue(kKeyCellX, x);
        _svrData->setNetValue(kKeyCellY, y);
    }
    SpriteThing::onMoveActionOverCallback(duration);
    if (LuaObjectBridge::isLuaEventListener(kListenerReached))
        LuaObjectBridge::doLuaBy3Int(LuaObjectBridge::getLuaEventListener(kListenerReached).c_str(), x, y, 0);
}

void SpriteFollow::detach()
{
    const bool wasAttached = _attached;
    SpriteThing::detach();
    // The flag was read before the base detach, so a thing that was not attached reports nothing.
    if (wasAttached && LuaObjectBridge::isLuaEventListener(kListenerDetached))
        LuaObjectBridge::doLuaBy3Int(LuaObjectBridge::getLuaEventListener(kListenerDetached).c_str(), 0, 0, 0);
}

} // namespace e2d
