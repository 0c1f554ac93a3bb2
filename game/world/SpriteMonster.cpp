#include "world/SpriteMonster.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "world/ActionData.h"

namespace e2d {

SpriteMonster::SpriteMonster(SvrerData* data) : SpriteThing(data) {}

SpriteMonster::~SpriteMonster()
{
    _walkPath.clear();
}

void SpriteMonster::addWalkPath(int direction, int count)
{
    if (direction < 0 || direction > 7 || count < 1)
        return;
    const size_t room = kMaxWalkPath - _walkPath.size();
    if (static_cast<size_t>(count) > room) {
        log("SpriteMonster: path of \"%s\" cut to %zu cells (%d more asked)", entityId().c_str(), kMaxWalkPath, count);
        count = static_cast<int>(room);
    }
    _walkPath.insert(_walkPath.end(), static_cast<size_t>(count), direction);
}

void SpriteMonster::doWalk()
{
    if (_walkPath.empty())
        return;
    const int direction = _walkPath.front();
    _walkPath.pop_front();
    int dx = 0;
    int dy = 0;
    directionStep(direction, &dx, &dy);
    notifyWalk(direction, _pAttr[kPSettledX] + dx, _pAttr[kPSettledY] + dy);
}

void SpriteMonster::attach(Node* layer)
{
    SpriteThing::attach(layer);
    doWalk();
}

void SpriteMonster::doNextAction()
{
    if (!_actionQueue.empty()) {
        ActionData* record = _actionQueue.front();
        _actionQueue.pop_front();
        doAction(record);
        return;
    }
    doIdle();
    if (!NetAttr(kKeyDead).asBool())
        doWalk();
}

void SpriteMonster::onMoveActionOverCallback(float duration)
{
    // The reached cell is stored first: the step's end runs scripts that
    // may remove this monster.
    if (_svrData) {
        _svrData->setNetValue(kKeyCellX, _pAttr[kPLogicX]);
        _svrData->setNetValue(kKeyCellY, _pAttr[kPLogicY]);
    }
    SpriteThing::onMoveActionOverCallback(duration);
}

void SpriteMonster::cancleMoving()
{
    if (_pAttr[kPAction] == kActionWalk) {
        actionReset();
        if (_rootSprite && ProcMsgMgr::hasInstance()) {
            const Vec2 cell =
                ProcMsgMgr::getInstance()->pixesPos2LogicPos(_rootSprite->getPositionX(), _rootSprite->getPositionY());
            _pAttr[kPSettledX] = _pAttr[kPLogicX] = static_cast<int32_t>(cell.x);
            _pAttr[kPSettledY] = _pAttr[kPLogicY] = static_cast<int32_t>(cell.y);
        }
        doIdle();
    }
    _walkPath.clear();
}

void SpriteMonster::notifyUseSkill(int actionId, int x, int y, int duration, int firstFrame, int lastFrame, int mode)
{
    cancleMoving();
    SpriteThing::notifyUseSkill(actionId, x, y, duration, firstFrame, lastFrame, mode);
}

void SpriteMonster::notifyDead(int delayMs)
{
    cancleMoving();
    SpriteThing::notifyDead(delayMs);
}

void SpriteMonster::notifyForceMove(int direction, int x, int y)
{
    cancleMoving();
    SpriteThing::notifyForceMove(direction, x, y);
}

} // namespace e2d
