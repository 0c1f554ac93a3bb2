#pragma once
// Base of SplitRows and SplitCols: a grid one tile wide (rows) or one tile
// high (columns) whose lines slide apart, even ones towards the lower
// coordinate and odd ones the other way, by the window's size in pixels
// over the action.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class SplitTiles : public TiledGrid3DAction {
public:
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SplitTiles() = default;

    // Rows slide along x, columns along y.
    bool initWithLines(float duration, unsigned int lines, bool rows);

    unsigned int _lines{};
    bool _rows = false;
    Size _winSize;
};

} // namespace e2d
