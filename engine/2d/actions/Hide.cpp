/*
 * Switches the target's visibility off in one instant update. It keeps no earlier state, so its
 * reverse is a new Show, which does not depend on whether the target was visible before.
 */
#include "2d/actions/Hide.h"

#include "2d/actions/Show.h"
#include "2d/core/Node.h"

namespace e2d {

Hide* Hide::create()
{
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float time)
{
    ActionInstant::update(time);
    if (_target) {
        _target->setVisible(false);
    }
}

} // namespace e2d
