/*
 * A step ignores its time and calls update with 1, which sets the done flag; a new start clears
 * it.
 */
#include "2d/actions/ActionInstant.h"

namespace e2d {

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

bool ActionInstant::isDone() const
{
    return _done;
}

void ActionInstant::step(float /*dt*/)
{
    if (sendUpdateEventToScript(1.0f, this)) {
        return;
    }
    update(1.0f);
}

void ActionInstant::update(float /*time*/)
{
    _done = true;
}

} // namespace e2d
