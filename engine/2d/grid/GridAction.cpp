/*
 * Gives a timed effect its grid. On start it keeps a target's grid that is marked for reuse, or
 * else installs the one made by the virtual getGrid, whose base version makes none. reverse wraps
 * a clone, so this action stays unchanged.
 */
#include "2d/grid/GridAction.h"

#include "2d/actions/ReverseTime.h"
#include "2d/grid/GridBase.h"
#include "2d/grid/NodeGrid.h"
#include "base/Log.h"

namespace e2d {

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _gridSize = gridSize;
    return true;
}

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _gridNodeTarget = dynamic_cast<NodeGrid*>(target);
    if (!_gridNodeTarget) {
        log("GridAction::startWithTarget: the target is not a grid node; the effect does nothing");
        return;
    }
    GridBase* targetGrid = _gridNodeTarget->getGrid();
    // A positive reuse count means no new grid is made, even if the present one is inactive or of
    // another size; in that case it is left as it is.
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        if (targetGrid->isActive() && fitsGrid(targetGrid))
            targetGrid->reuse();
        return;
    }
    // The old grid is switched off while the target still holds it; the new one is switched on
    // only once it is in place.
    if (targetGrid && targetGrid->isActive())
        targetGrid->setActive(false);
    GridBase* grid = getGrid();
    if (!grid) {
        log("GridAction::startWithTarget: no %gx%g grid could be made", _gridSize.width, _gridSize.height);
        return;
    }
    _gridNodeTarget->setGrid(grid);
    grid->setActive(true);
}

ActionInterval* GridAction::reverse() const
{
    auto* copy = static_cast<FiniteTimeAction*>(clone());
    return copy ? ReverseTime::create(copy) : nullptr;
}

bool GridAction::fitsGrid(const GridBase* grid) const
{
    return grid->getGridSize().width == _gridSize.width && grid->getGridSize().height == _gridSize.height;
}

GridBase* GridAction::getGrid()
{
    return nullptr;
}

} // namespace e2d
