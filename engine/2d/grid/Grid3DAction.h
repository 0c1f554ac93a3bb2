#pragma once
// Base of the effects that move the shared vertices of a Grid3D.

#include "2d/grid/GridAction.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace e2d {

class Grid3D;

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    Rect getGridRect() const;
    // Forwarded to the target's grid; callers pass valid positions.
    Vec3 restVertexAt(const Vec2& pos) const;
    Vec3 vertexAt(const Vec2& pos) const;
    void setVertexAt(const Vec2& pos, const Vec3& vertex);

protected:
    Grid3DAction() = default;
    // The target's grid when it is a Grid3D; updates do nothing without one.
    Grid3D* grid3D() const;
};

} // namespace e2d
