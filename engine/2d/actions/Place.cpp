/*
 * Assigns a stored position to the target in one instant update. The target's former position is
 * not recorded, so reversing cannot bring it back: reverse yields the same placement again.
 */
#include "2d/actions/Place.h"

#include "2d/core/Node.h"

namespace e2d {

Place* Place::create(const Vec2& position)
{
    auto* action = new Place();
    action->initWithPosition(position);
    action->autorelease();
    return action;
}

bool Place::initWithPosition(const Vec2& position)
{
    _position = position;
    return true;
}

Place* Place::clone() const
{
    return create(_position);
}

Place* Place::reverse() const
{
    return clone();
}

void Place::update(float time)
{
    ActionInstant::update(time);
    if (_target) {
        _target->setPosition(_position);
    }
}

} // namespace e2d
