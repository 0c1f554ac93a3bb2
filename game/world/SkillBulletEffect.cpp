/*
 * Works out a bullet's path and flight time once, at construction, and leaves the flying to engine
 * actions. The first onRender launches the projectile; later calls only report its cell to the
 * scripts. A timer as long as the movement calls arrive, which sets _finished and so stops the
 * reports. Start and end are both raised by half the caster's model height, and the reports take
 * that height off again.
 */
#include "world/SkillBulletEffect.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Node.h"
#include "2d/motion/MoveTo.h"
#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

#include <cmath>

namespace e2d {

// An anchorY100 of 50 gives an anchor y of 0.5. Each early return leaves _flightTime at 0.
SkillBulletEffect::SkillBulletEffect(const std::string& ownerId, int effectId, int delay, int speed, int tag, int x,
                                     int y, int anchorY100)
    : SpriteSkillEffect(ownerId, effectId, delay, 0, 0, x, y), _tag(tag),
      _anchorY(static_cast<float>(static_cast<uint32_t>(anchorY100)) / 100.0f)
{
    SpriteBase* sprite = caster();
    Node* root = sprite ? sprite->getSprite() : nullptr;
    if (!root)
        return; // no caster: the bullet lands where it starts, at once
    _casterType = sprite->getType();
    _half = sprite->getModelHeight() / 2;
    _start = Vec2(std::trunc(root->getPositionX()), std::trunc(root->getPositionY() + static_cast<float>(_half)));
    const Vec2 from = ProcMsgMgr::getInstance()->pixesPos2LogicPos(_start.x, _start.y);
    _end = cellPoint(x, y) + Vec2(0.0f, static_cast<float>(_half));
    if (speed <= 0) {
        log("SkillBulletEffect: speed %d of effect %d is not a speed; the bullet lands at once", speed, effectId);
        return;
    }
    // Whole cells only: 5.8 cells at speed 10 take 0.5 seconds, and a target less than one cell
    // away is reached at once.
    const float cells = std::trunc(Vec2(static_cast<float>(x), static_cast<float>(y)).distance(from));
    _flightTime = cells / static_cast<float>(speed);
}

void SkillBulletEffect::onRender()
{
    if (_finished)
        return;
    if (!_started) {
        _started = true;
        launch();
        return;
    }
    // The listener is looked up on each call, so one registered during the flight is heard from
    // the next frame on.
    if (_casterType != SpriteBase::kMainPlayer || !LuaObjectBridge::isLuaEventListener(kFlyingListener))
        return;
    SpriteThingEffect* projectile = _effects[1];
    Node* container = projectile ? projectile->getSprite() : nullptr;
    if (!container)
        return;
    const Vec2 p = container->getPosition();
    const Vec2 cell = ProcMsgMgr::getInstance()->pixesPos2LogicPos(p.x, p.y - static_cast<float>(_half));
    const std::string function = LuaObjectBridge::getLuaEventListener(kFlyingListener);
    LuaObjectBridge::doLuaBy3Int(function.c_str(), _tag, static_cast<int>(cell.x), static_cast<int>(cell.y));
}

void SkillBulletEffect::launch()
{
    SpriteThingEffect* projectile = spawnEffect(_effectId, 0, kBulletLoops, 0);
    Node* container = projectile ? projectile->getSprite() : nullptr;
    if (!container) {
        log("SkillBulletEffect: bullet of effect %d not shown: the world is not on screen", _effectId);
        removeEffect(projectile);
        // No timer will run to call arrive, so the skill has to be ended here; the arrival
        // listener is not called.
        _finished = true;
        return;
    }
    _effects[1] = projectile;
    projectile->setEffectRotate(compassAngle(_start, _end));
    projectile->setEffectAnchor(Vec2(0.5f, _anchorY));
    projectile->setLocalZOrder(kBulletZOrder);
    container->setPosition(_start);
    container->runAction(MoveTo::create(_flightTime, _end));
    // Both actions start together on the same node and last _flightTime. The callback holds a
    // plain this, so the timer must not outlive the skill.
    container->runAction(
        Sequence::createWithTwoActions(DelayTime::create(_flightTime), CallFunc::create([this] { arrive(); })));
}

void SkillBulletEffect::arrive()
{
    // Set before the script runs, and for other casters' bullets too, which end without a call.
    _finished = true;
    if (_casterType != SpriteBase::kMainPlayer || !LuaObjectBridge::isLuaEventListener(kArrivedListener))
        return;
    // The script may remove this skill: nothing of it is used after the call.
    const std::string function = LuaObjectBridge::getLuaEventListener(kArrivedListener);
    LuaObjectBridge::doLuaBy3Int(function.c_str(), _tag, 0, 0);
}

} // namespace e2d
