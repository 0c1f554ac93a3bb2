/*
 * Sets the target visible whenever it is updated; without a target no node changes, and the
 * reverse is a Hide.
 */
#include "2d/actions/Show.h"

#include "2d/actions/Hide.h"
#include "2d/core/Node.h"

namespace e2d {

Show* Show::create()
{
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float time)
{
    ActionInstant::update(time);
    if (_target) {
        _target->setVisible(true);
    }
}

} // namespace e2d
