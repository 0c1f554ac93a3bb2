/*
 * Inverts the target's visible flag on each update, doing nothing without a target; because a flip
 * undoes a flip, the reverse is simply another toggle.
 */
#include "2d/actions/ToggleVisibility.h"

#include "2d/core/Node.h"

namespace e2d {

ToggleVisibility* ToggleVisibility::create()
{
    auto* action = new ToggleVisibility();
    action->autorelease();
    return action;
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return create();
}

ActionInstant* ToggleVisibility::reverse() const
{
    return ToggleVisibility::create();
}

void ToggleVisibility::update(float time)
{
    ActionInstant::update(time);
    if (_target) {
        _target->setVisible(!_target->isVisible());
    }
}

} // namespace e2d
