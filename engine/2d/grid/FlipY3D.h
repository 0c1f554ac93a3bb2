#pragma once
// The picture turns over around its horizontal middle, on a 1 x 1 grid.

#include "2d/grid/FlipX3D.h"

namespace e2d {

class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);
    void update(float time) override;
    FlipY3D* clone() const override;

protected:
    FlipY3D() = default;
};

} // namespace e2d
