/*
 * Makes the skill object for a kind number and gives the kinds their common ground: a shared
 * clock, direction maths, the way to the caster and the handling of frame effects. A skill stamps
 * its start time when it is built, and step keeps onRender back until the clock reaches it. Frame
 * effects go to SpriteManager through spawnEffect and leave through removeEffect, while the slots
 * here only borrow the pointers. The caster is looked up by id on each use, so a caster that is
 * gone gives null.
 */
#include "world/SpriteSkillEffect.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "connection/MsgClock.h"
#include "connection/MsgManager.h"
#include "connection/ProcMsgMgr.h"
#include "world/FootEffect.h"
#include "world/SkillBulletEffect.h"
#include "world/SkillFlyToPosEffect.h"
#include "world/SkillLineEffect.h"
#include "world/SkillMapPosEffect.h"
#include "world/SkillMapSelfWaitEffect.h"
#include "world/SkillRectangeEffect.h"
#include "world/SkillSelfEffect.h"
#include "world/SpriteBase.h"
#include "world/SpriteManager.h"
#include "world/SpriteThingEffect.h"

#include <cmath>

namespace e2d {

namespace {

MsgClock* s_skillClock = nullptr;

} // namespace

// The kind number only picks the class and is not handed to the constructors; setKind records it.
// Self and foot skills are built without a cell.
std::unique_ptr<SpriteSkillEffect> SpriteSkillEffect::create(int kind, const std::string& ownerId, int effectId,
                                                             int delay, int loopTime, int direction, int x, int y,
                                                             int extra1, int extra2)
{
    switch (kind) {
    case kSelf:
        return std::make_unique<SkillSelfEffect>(ownerId, effectId, delay, loopTime, direction, extra1, extra2);
    case kMapPos:
        return std::make_unique<SkillMapPosEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1, extra2);
    case kLine:
        return std::make_unique<SkillLineEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1, extra2);
    case kFlyToPos:
        return std::make_unique<SkillFlyToPosEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1,
                                                     extra2);
    case kFoot:
        return std::make_unique<FootEffect>(ownerId, effectId, delay, loopTime, direction);
    case kMapSelfWait:
        return std::make_unique<SkillMapSelfWaitEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1,
                                                        extra2);
    case kRectangle:
        return std::make_unique<SkillRectangeEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1,
                                                     extra2);
    case kBullet:
        return std::make_unique<SkillBulletEffect>(ownerId, effectId, delay, loopTime, direction, x, y, extra1);
    default:
        log("SpriteSkillEffect: refused skill kind %d (effect %d of \"%s\"): no such kind", kind, effectId,
            ownerId.c_str());
        return nullptr;
    }
}

void SpriteSkillEffect::setClock(MsgClock* clock)
{
    s_skillClock = clock;
}

// Start times and step both read this clock, so exchanging it while skills wait moves the moment
// they begin.
double SpriteSkillEffect::now()
{
    return s_skillClock ? s_skillClock->nowMs() : MsgManager::getSystemTime();
}

int SpriteSkillEffect::compassAngle(const Vec2& a, const Vec2& b)
{
    // A vertical line has no slope to divide by; two equal points land here too and give 0.
    if (b.x == a.x)
        return b.y < a.y ? 180 : 0;
    // atan covers only half the circle, so the side b lies on picks the base angle: from (0, 0) to
    // (10, 10) e is 45 and the result 90 - 45 = 45; to (-10, 10) e is -45 and the result 270 + 45
    // = 315.
    const int e = static_cast<int>(std::atan((b.y - a.y) / (b.x - a.x)) * 57.29578);
    return b.x > a.x ? 90 - e : 270 - e;
}

Vec2 SpriteSkillEffect::pixelStep(int direction)
{
    // Runs clockwise from up, so the opposite of a direction is 4 entries away: 1 is (1, 1) and 5
    // is (-1, -1).
    static const int steps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    if (direction < 0 || direction > 7)
        return Vec2(0, 0);
    return Vec2(static_cast<float>(steps[direction][0]), static_cast<float>(steps[direction][1]));
}

// With the clock at 1000 and a delay of 300, the first onRender can come at 1300.
SpriteSkillEffect::SpriteSkillEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction,
                                     int x, int y)
    : _ownerId(ownerId), _loopTime(loopTime), _delay(delay), _startTime(now() + delay),
      _direction(static_cast<int16_t>(direction)), _effectId(effectId), _x(x), _y(y)
{
}

// Each slot must hold a live effect or null, because removeEffect touches the effect before it
// asks for the manager; forgetEffects empties the slots when the manager has already deleted them.
SpriteSkillEffect::~SpriteSkillEffect()
{
    for (SpriteThingEffect*& effect : _effects)
        removeEffect(effect);
}

void SpriteSkillEffect::step()
{
    // A script called from this step may step the skills again (removeSkill
    // does); this one is not stepped inside itself.
    if (_stepping || now() < _startTime)
        return;
    _stepping = true;
    onRender();
    _stepping = false;
}

void SpriteSkillEffect::forgetEffects()
{
    for (SpriteThingEffect*& effect : _effects)
        effect = nullptr;
}

SpriteManager* SpriteSkillEffect::manager()
{
    return SpriteManager::hasInstance() ? SpriteManager::getInstance() : nullptr;
}

SpriteBase* SpriteSkillEffect::caster() const
{
    SpriteManager* sprites = manager();
    return sprites ? sprites->getThingBaseById(_ownerId) : nullptr;
}

Node* SpriteSkillEffect::casterRoot() const
{
    SpriteBase* sprite = caster();
    return sprite ? sprite->getSprite() : nullptr;
}

SpriteThingEffect* SpriteSkillEffect::spawnEffect(int effectId, int direction, int loops, int loopTime)
{
    SpriteManager* sprites = manager();
    if (!sprites)
        return nullptr;
    auto* effect = new SpriteThingEffect(effectId, direction, loops, loopTime);
    // The manager deletes an effect it cannot keep.
    return sprites->addEffect(effect) ? effect : nullptr;
}

void SpriteSkillEffect::removeEffect(SpriteThingEffect*& effect)
{
    if (!effect)
        return;
    if (Node* container = effect->getSprite())
        container->stopAllActions();
    if (SpriteManager* sprites = manager())
        sprites->removeSpriteEffect(effect);
    effect = nullptr;
}

Vec2 SpriteSkillEffect::cellPoint(int x, int y)
{
    return ProcMsgMgr::getInstance()->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y));
}

} // namespace e2d
