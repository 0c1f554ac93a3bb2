#pragma once
// Lets the next `times` effects on the target grid node start from the
// vertices the previous effect left instead of from a fresh grid.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class NodeGrid;

class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);
    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

protected:
    ReuseGrid() = default;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
    int _times = 0;
};

} // namespace e2d
