#pragma once
// Curls the picture away like a book page, from the bottom right corner,
// drawn with the depth test so the curl hides what lies under it.

#include "2d/grid/Grid3DAction.h"

#include <new>

namespace e2d {

class PageTurn3D : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static PageTurn3D* create(float duration, const Size& gridSize)
    {
        return initialised(new (std::nothrow) PageTurn3D(), duration, gridSize);
    }
    PageTurn3D* clone() const override { return create(_duration, _gridSize); }
    bool initWithDuration(float duration, const Size& gridSize);
    GridBase* getGrid() override;

    void update(float time) override;

protected:
    PageTurn3D() = default;
};

} // namespace e2d
