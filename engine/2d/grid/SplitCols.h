#pragma once
// The columns slide apart vertically, even columns down and odd columns
// up, until they have left the window.

#include "2d/grid/TiledGrid3DAction.h"

namespace e2d {

class SplitCols : public TiledGrid3DAction {
public:
    // Null when the arguments are refused.
    static SplitCols* create(float duration, unsigned int cols);
    bool initWithDuration(float duration, unsigned int cols);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    SplitCols* clone() const override;

protected:
    SplitCols() = default;
    unsigned int _cols{};
    Size _winSize;
};

} // namespace e2d
