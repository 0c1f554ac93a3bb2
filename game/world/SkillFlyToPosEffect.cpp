/*
 * Fixes the path of a fan of effects at construction and launches the whole fan on the first
 * onRender. Each effect gets its own offset, added to both start and end, so the paths stay
 * parallel and take the same time. One timer, on the first effect that has a node, therefore
 * stands for the arrival of all. The effects are kept in _flying, apart from the base class's own,
 * so this class removes and forgets them itself.
 */
#include "world/SkillFlyToPosEffect.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Node.h"
#include "2d/motion/MoveTo.h"
#include "base/Log.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>
#include <cmath>

namespace e2d {

// The lower bound of -2 is the highest count for which onRender's loop makes no effect; 0 and -1
// still make one.
SkillFlyToPosEffect::SkillFlyToPosEffect(const std::string& ownerId, int effectId, int anchorY100, int speed,
                                         int direction, int x, int y, int count, int spacing)
    : SpriteSkillEffect(ownerId, effectId, 0, 0, direction, x, y), _spacing(spacing),
      _anchorY(static_cast<float>(anchorY100) / 100.0f),
      _count(static_cast<int16_t>(std::max(-2, std::min(count, kMaxCount))))
{
    if (count > kMaxCount)
        log("SkillFlyToPosEffect: fan of %d effects (effect %d) cut to %d", count, effectId, kMaxCount);
    SpriteBase* sprite = caster();
    Node* root = sprite ? sprite->getSprite() : nullptr;
    if (!root)
        return; // no caster: the fan flies from and to (0, 0) at once
    _half = sprite->getModelHeight() / 2;
    _start = Vec2(std::trunc(root->getPositionX()), std::trunc(root->getPositionY() + static_cast<float>(_half)));
    _end = cellPoint(x, y) + Vec2(0.0f, static_cast<float>(_half));
    if (speed <= 0) {
        log("SkillFlyToPosEffect: speed %d of effect %d is not a speed; the fan lands at once", speed, effectId);
        return;
    }
    // The distance is cut to whole pixels: 350.7 pixels at speed 100 take 3.5 seconds.
    _flightTime = std::trunc(_start.distance(_end)) / static_cast<float>(speed);
}

SkillFlyToPosEffect::~SkillFlyToPosEffect()
{
    removeFlying();
}

// Empties the slots without removing the effects, so the destructor's removeFlying finds none left
// to remove.
void SkillFlyToPosEffect::forgetEffects()
{
    SpriteSkillEffect::forgetEffects();
    for (SpriteThingEffect*& effect : _flying)
        effect = nullptr;
}

int SkillFlyToPosEffect::getFlyingCount() const
{
    return static_cast<int>(
        std::count_if(std::begin(_flying), std::end(_flying), [](auto* e) { return e != nullptr; }));
}

void SkillFlyToPosEffect::onRender()
{
    if (_finished || _started)
        return;
    _started = true;
    const int angle = compassAngle(_start, _end);
    const double radians = angle * 3.1415926 / 180.0;
    // k runs evenly to both sides of 0: counts 4 and 5 both give half 2 and five effects. The
    // largest count, 9, fills nine of the ten slots.
    const int half = _count / 2;
    Node* first = nullptr;
    int slot = 0;
    for (int k = -half; k <= half && slot < kMaxEffects; ++k) {
        SpriteThingEffect* effect = spawnEffect(_effectId, 0, kFlyLoops, 0);
        if (!effect)
            continue;
        // A slot is used only once an effect exists, so the filled slots have no gaps. An effect
        // without a node is kept too, so that removeFlying reaches it.
        _flying[slot++] = effect;
        effect->setEffectRotate(angle);
        effect->setEffectAnchor(Vec2(0.5f, _anchorY));
        effect->setLocalZOrder(kFlyZOrder);
        // With a spacing of 20 and an angle of 0, k = -1, 0 and 1 give x offsets of -20, 0 and 20.
        const float o = static_cast<float>(_spacing) * static_cast<float>(k);
        const Vec2 offset(static_cast<float>(std::cos(radians)) * o, static_cast<float>(std::sin(radians)) * o);
        Node* container = effect->getSprite();
        if (!container)
            continue;
        container->setPosition(_start + offset);
        container->runAction(MoveTo::create(_flightTime, _end + offset));
        if (!first)
            first = container;
    }
    if (!first) {
        // Nothing flies (no effect made): nothing will arrive either.
        removeFlying();
        _finished = true;
        return;
    }
    first->runAction(
        Sequence::createWithTwoActions(DelayTime::create(_flightTime), CallFunc::create([this] { arrive(); })));
}

void SkillFlyToPosEffect::arrive()
{
    _finished = true;
    removeFlying();
}

// Runs on arrival, when nothing flies and in the destructor, handing every slot to removeEffect,
// empty ones included.
void SkillFlyToPosEffect::removeFlying()
{
    for (SpriteThingEffect*& effect : _flying)
        removeEffect(effect);
}

} // namespace e2d
