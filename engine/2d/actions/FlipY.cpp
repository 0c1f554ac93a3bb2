/*
 * Writes a stored vertical mirror flag to a sprite when the instant action is updated. Since
 * update assigns the flag instead of toggling it, repeats are harmless; reverse carries the
 * negated flag and knows nothing of the sprite's former state.
 */
#include "2d/actions/FlipY.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"

namespace e2d {

FlipY* FlipY::create(bool flip)
{
    auto* action = new FlipY();
    action->initWithFlipY(flip);
    action->autorelease();
    return action;
}

bool FlipY::initWithFlipY(bool flip)
{
    _flipY = flip;
    return true;
}

FlipY* FlipY::clone() const
{
    return create(_flipY);
}

FlipY* FlipY::reverse() const
{
    return create(!_flipY);
}

void FlipY::update(float time)
{
    ActionInstant::update(time);
    if (!_target)
        return;
    // A null result means the node is of another kind and has no flip to set.
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) {
        log("FlipY::update: target %p refused: it is not a sprite", static_cast<void*>(_target));
        return;
    }
    sprite->setFlippedY(_flipY);
}

} // namespace e2d
