/*
 * Switches off the active grid of its target as soon as the action starts.
 */
#include "2d/grid/StopGrid.h"

#include "2d/grid/GridBase.h"
#include "2d/grid/NodeGrid.h"

#include <new>

namespace e2d {

StopGrid* StopGrid::create()
{
    auto* action = new (std::nothrow) StopGrid();
    if (action)
        action->autorelease();
    return action;
}

void StopGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    // The cast gives null for a target that is no NodeGrid, and nothing is switched off then.
    _gridNodeTarget = dynamic_cast<NodeGrid*>(target);
    GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    if (grid && grid->isActive())
        grid->setActive(false);
}

StopGrid* StopGrid::clone() const
{
    return create();
}

StopGrid* StopGrid::reverse() const
{
    // Switching off has no opposite here, so the reverse switches off too.
    return clone();
}

} // namespace e2d
