/*
 * Spawns one effect, moves it into place in the same call, then waits for its single pass to end.
 * The position is taken once, so the effect stays where it was put even if the caster moves on.
 */
#include "world/SkillMapPosEffect.h"

#include "2d/core/Node.h"
#include "world/SpriteThingEffect.h"

namespace e2d {

SkillMapPosEffect::SkillMapPosEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction,
                                     int x, int y, int depthSide, int followCaster)
    : SpriteSkillEffect(ownerId, effectId, delay, loopTime, direction, x, y), _depthSide(depthSide),
      _followCaster(followCaster)
{
}

void SkillMapPosEffect::onRender()
{
    if (_finished)
        return;
    // A reference to the base's slot, so the assignment below is what stops a second spawn on the
    // next call.
    SpriteThingEffect*& effect = _effects[0];
    if (!effect) {
        effect = spawnEffect(_effectId, _direction, 1, _loopTime);
        if (!effect)
            return;
        Node* container = effect->getSprite();
        bool placed = false;
        Vec2 position;
        if (_followCaster == 1) {
            if (Node* root = casterRoot()) {
                position = root->getPosition();
                placed = true;
            }
        } else {
            position = cellPoint(_x, _y);
            placed = true;
        }
        if (placed && container) {
            // Pixel y grows upwards: a depthSide of 0 or less lifts the effect one pixel, 1 or
            // more lowers it.
            position.y += _depthSide <= 0 ? 1.0f : -1.0f;
            container->setPosition(position);
        }
    }
    if (effect->isEnd()) {
        removeEffect(effect);
        _finished = true;
    }
}

} // namespace e2d
