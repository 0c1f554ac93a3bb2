#pragma once
// The columns slide apart vertically, even columns down and odd columns
// up, until they have left the window.

#include "2d/grid/SplitTiles.h"

namespace e2d {

class SplitCols : public SplitTiles {
public:
    // Null when the arguments are refused.
    static SplitCols* create(float duration, unsigned int cols);
    bool initWithDuration(float duration, unsigned int cols) { return initWithLines(duration, cols, false); }

    SplitCols* clone() const override;

protected:
    SplitCols() = default;
};

} // namespace e2d
