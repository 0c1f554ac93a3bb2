#pragma once
// The rows slide apart sideways, even rows to the left and odd rows to the
// right, until they have left the window.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class SplitRows : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static SplitRows* create(float duration, unsigned int rows);
    bool initWithDuration(float duration, unsigned int rows);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    SplitRows* clone() const override;

protected:
    SplitRows() = default;
    unsigned int _rows{};
    Size _winSize;
};

} // namespace e2d
