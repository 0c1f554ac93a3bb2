#pragma once
// Switches the target grid node's grid off, so the node draws plainly again.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class NodeGrid;

class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    void startWithTarget(Node* target) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;

protected:
    StopGrid() = default;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

} // namespace e2d
