#pragma once
// Curls the picture away like a book page, from the bottom right corner,
// drawn with the depth test so the curl hides what lies under it.

#include "2d/grid/Grid3DAction.h"
#include "2d/grid/GridEffect.h"

namespace e2d {

class PageTurn3D : public GridEffect<PageTurn3D, Grid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize);
    GridBase* getGrid() override;

    void update(float time) override;

protected:
    friend GridEffect;
    PageTurn3D() = default;
};

} // namespace e2d
