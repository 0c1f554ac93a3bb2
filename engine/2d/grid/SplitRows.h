#pragma once
// The rows slide apart sideways, even rows to the left and odd rows to the
// right, until they have left the window.

#include "2d/grid/SplitTiles.h"

namespace e2d {

class SplitRows : public SplitTiles {
public:
    // Null when the arguments are refused.
    static SplitRows* create(float duration, unsigned int rows);
    bool initWithDuration(float duration, unsigned int rows) { return initWithLines(duration, rows, true); }

    SplitRows* clone() const override;

protected:
    SplitRows() = default;
};

} // namespace e2d
