/*
 * Spawns one effect and, on each onRender, moves it to the caster's root and sorts it relative to
 * that root, until its passes are played or the caster is gone. Extra passes can be added at any
 * time: before the spawn they collect in _loopCount, which the spawn uses, and afterwards they go
 * to the running effect.
 */
#include "world/SkillSelfEffect.h"

#include "2d/core/Node.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

namespace e2d {

SkillSelfEffect::SkillSelfEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction,
                                 int zOffset, int heightMode)
    : SpriteSkillEffect(ownerId, effectId, delay, loopTime, direction, 0, 0), _zOffset(zOffset), _heightMode(heightMode)
{
}

void SkillSelfEffect::onRender()
{
    if (_finished)
        return;
    SpriteBase* sprite = caster();
    Node* root = sprite ? sprite->getSprite() : nullptr;
    if (!root) {
        // The caster left the world.
        removeEffect(_effects[0]);
        _finished = true;
        return;
    }
    SpriteThingEffect*& effect = _effects[0];
    if (!effect) {
        effect = spawnEffect(_effectId, _direction, _loopCount, _loopTime);
        if (!effect)
            return;
        // Set once at the spawn; a height of 81 gives 40 in mode 1 and 81 in mode 2.
        if (_heightMode == 1 || _heightMode == 2) {
            const int height = sprite->getModelHeight();
            effect->setEffectOffset(Vec2(0.0f, static_cast<float>(_heightMode == 2 ? height : height / 2)));
        }
    }
    if (Node* container = effect->getSprite())
        container->setPosition(root->getPosition());
    // Done on each call because the caster's own order can change. With the caster at order 10, an
    // offset of 3 gives 13 and an offset of 0 gives 9.
    effect->setLocalZOrder(_zOffset >= 1 ? root->getLocalZOrder() + _zOffset : root->getLocalZOrder() - 1);
    if (effect->isEnd()) {
        removeEffect(effect);
        _finished = true;
    }
}

void SkillSelfEffect::addOnceCount()
{
    if (_effects[0])
        _effects[0]->addOnceCount();
    else
        _loopCount += 1;
}

int SkillSelfEffect::getLoopCount() const
{
    return _effects[0] ? _effects[0]->getLoopCount() : _loopCount;
}

} // namespace e2d
