/*
 * Adds its count to the reuse counter of the target's active grid when it starts; GridMesh::reuse
 * later takes one off per call.
 */
#include "2d/grid/ReuseGrid.h"

#include "2d/grid/GridBase.h"
#include "2d/grid/NodeGrid.h"

#include <new>

namespace e2d {

ReuseGrid* ReuseGrid::create(int times)
{
    auto* action = new (std::nothrow) ReuseGrid();
    if (!action)
        return nullptr;
    action->initWithTimes(times);
    action->autorelease();
    return action;
}

bool ReuseGrid::initWithTimes(int times)
{
    _times = times;
    return true;
}

void ReuseGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    _gridNodeTarget = dynamic_cast<NodeGrid*>(target);
    GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    // Counts add up: 1 left plus 2 times makes 3. Without an active grid nothing changes.
    if (grid && grid->isActive())
        grid->setReuseGrid(grid->getReuseGrid() + _times);
}

ReuseGrid* ReuseGrid::clone() const
{
    return create(_times);
}

ReuseGrid* ReuseGrid::reverse() const
{
    return clone();
}

} // namespace e2d
