/*
 * Spawns at most one footprint per render, removes those that have played, and finishes once the
 * ended count reaches the planned count.
 */
#include "world/FootEffect.h"

#include "2d/core/Node.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>

namespace e2d {

// A count of 8 over 1000 ms is capped to 5, one every 200 ms. The interval uses the capped _count,
// so _count must stay declared before it.
FootEffect::FootEffect(const std::string& ownerId, int effectId, int delay, int totalTime, int count)
    : SpriteSkillEffect(ownerId, effectId, delay, totalTime, 0, 0, 0), _count(std::min(count, kMaxFootprints)),
      _interval(_count > 0 ? totalTime / _count : 0), _nextTime(_startTime)
{
}

FootEffect::~FootEffect()
{
    // Footprints of a skill removed early go with it.
    for (SpriteThingEffect*& foot : _feet)
        removeEffect(foot);
}

void FootEffect::forgetEffects()
{
    SpriteSkillEffect::forgetEffects();
    // Deleted footprints have played as far as they will.
    for (SpriteThingEffect*& foot : _feet) {
        // Counted as ended, or the skill would wait for them forever.
        if (foot)
            ++_ended;
        foot = nullptr;
    }
}

void FootEffect::onRender()
{
    if (_finished)
        return;
    if (_spawned < _count && now() >= _nextTime) {
        if (Node* root = casterRoot()) {
            if (SpriteThingEffect* foot = spawnEffect(_effectId, 0, 1, 0)) {
                if (Node* container = foot->getSprite())
                    container->setPosition(root->getPosition());
                foot->setLocalZOrder(kFootprintZOrder);
                _feet[_spawned++] = foot;
                // Advances only after a successful spawn and from the planned time, so late
                // footprints catch up one per render.
                _nextTime += _interval;
            }
        }
    }
    for (SpriteThingEffect*& foot : _feet) {
        if (foot && foot->isEnd()) {
            // The slot must be null afterwards, or the next render would count it again.
            removeEffect(foot);
            ++_ended;
        }
    }
    if (_ended >= _count)
        _finished = true;
}

} // namespace e2d
