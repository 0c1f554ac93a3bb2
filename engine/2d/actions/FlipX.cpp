/*
 * Sets a stored mirror flag on a sprite when the instant action is updated. The flag is absolute,
 * not a toggle, so updating twice gives the same result, and reverse sets the opposite flag rather
 * than restoring an earlier state.
 */
#include "2d/actions/FlipX.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"

namespace e2d {

FlipX* FlipX::create(bool flip)
{
    auto* action = new FlipX();
    action->initWithFlipX(flip);
    action->autorelease();
    return action;
}

bool FlipX::initWithFlipX(bool flip)
{
    _flipX = flip;
    return true;
}

FlipX* FlipX::clone() const
{
    return create(_flipX);
}

FlipX* FlipX::reverse() const
{
    return create(!_flipX);
}

void FlipX::update(float time)
{
    ActionInstant::update(time);
    if (!_target)
        return;
    // The target is held as a plain node, so its type is checked at run time.
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) {
        log("FlipX::update: target %p refused: it is not a sprite", static_cast<void*>(_target));
        return;
    }
    sprite->setFlippedX(_flipX);
}

} // namespace e2d
