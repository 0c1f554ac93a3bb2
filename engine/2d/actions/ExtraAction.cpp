/*
 * Does nothing in either update or step and never sets a duration, so it stays at 0; clone and
 * reverse simply make another one.
 */
#include "2d/actions/ExtraAction.h"

namespace e2d {

ExtraAction* ExtraAction::create()
{
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

void ExtraAction::update(float /*time*/) {}

void ExtraAction::step(float /*dt*/) {}

} // namespace e2d
