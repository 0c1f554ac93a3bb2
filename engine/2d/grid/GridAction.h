#pragma once
// Base of the interval actions that deform the grid of a NodeGrid. At start
// the target gets an active grid of the kind and size the effect needs
// (getGrid), unless its current grid was marked for reuse, in which case
// the effect continues from the vertices the previous one left. A target
// that is not a NodeGrid is refused with a log line and left alone.

#include "2d/actions/ActionInterval.h"
#include "math/Size.h"

#include <cstdlib>

namespace e2d {

class GridBase;
class NodeGrid;

class GridAction : public ActionInterval {
public:
    bool initWithDuration(float duration, const Size& gridSize);
    const Size& getGridSize() const { return _gridSize; }

    void startWithTarget(Node* target) override;
    // The effect played backwards over a fresh copy.
    ActionInterval* reverse() const override;

    // The grid the effect draws through; null here.
    virtual GridBase* getGrid();

protected:
    GridAction() = default;

    // A random whole offset in [-range, range) from the C library generator:
    // how the shaking effects move a point. The range must not be 0.
    static float randomOffset(int range) { return static_cast<float>(std::rand() % (range * 2) - range); }
    // Whether the grid has the effect's size: the sizes an effect walks are
    // then those a grid was made with, whatever a script gave the effect.
    bool fitsGrid(const GridBase* grid) const;

    Size _gridSize;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

} // namespace e2d
