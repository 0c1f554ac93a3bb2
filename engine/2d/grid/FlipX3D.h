#pragma once
// The picture turns over around its vertical middle, on a 1 x 1 grid.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class FlipX3D : public Grid3DAction {
public:
    static FlipX3D* create(float duration);
    bool initWithDuration(float duration);
    // False unless the grid is exactly 1 x 1.
    virtual bool initWithSize(const Size& gridSize, float duration);

    void update(float time) override;
    FlipX3D* clone() const override;

protected:
    FlipX3D() = default;

    // The update of both flips: turns the picture over around its vertical
    // middle, or around its horizontal one.
    void turnOver(float time, bool aroundVertical);
};

} // namespace e2d
