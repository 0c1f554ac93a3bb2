/*
 * Turns the picture over by moving the four corners of a single cell. The grid size is fixed at 1
 * x 1 on initialisation, and update passes the time on to turnOver, which works from the rest
 * corners and so needs no state between frames. The axis is a parameter there, so the flip around
 * the horizontal middle shares the same code.
 */
#include "2d/grid/FlipX3D.h"

#include "2d/grid/Grid3D.h"
#include "base/Log.h"

#include <array>
#include <cmath>
#include <new>

namespace e2d {

FlipX3D* FlipX3D::create(float duration)
{
    return initialised(new (std::nothrow) FlipX3D(), duration);
}

bool FlipX3D::initWithDuration(float duration)
{
    return initWithSize(Size(1, 1), duration);
}

bool FlipX3D::initWithSize(const Size& gridSize, float duration)
{
    // turnOver moves only points (0, 0) to (1, 1), so on a larger grid the rest of the mesh would
    // stay behind.
    if (gridSize.width != 1.0f || gridSize.height != 1.0f) {
        log("FlipX3D::initWithSize refused a %gx%g grid: the flip needs 1 x 1", gridSize.width, gridSize.height);
        return false;
    }
    // Qualified because the one-argument initWithDuration of this class hides the inherited one.
    return Grid3DAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const
{
    return create(_duration);
}

void FlipX3D::update(float time)
{
    turnOver(time, true);
}

void FlipX3D::turnOver(float time, bool aroundVertical)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    float Vec3::*const axis = aroundVertical ? &Vec3::x : &Vec3::y;
    const float pi = 3.1415927f;
    const float angle = pi * time;
    const float mz = std::sin(angle);
    const float m = std::cos(angle / 2);
    const float far = grid->restVertexAt(Vec2(1, 1)).*axis;
    const float near = grid->restVertexAt(Vec2(0, 0)).*axis;
    // The corners on the near and the far side of the turning line.
    const std::array<Vec2, 2> nearSide = {Vec2(0, 0), aroundVertical ? Vec2(0, 1) : Vec2(1, 0)};
    const std::array<Vec2, 2> farSide = {aroundVertical ? Vec2(1, 0) : Vec2(0, 1), Vec2(1, 1)};
    const bool farIsLarger = far > near;
    // With rest coordinates 0 and 100, time 0.5 gives d about 29.3 and dz 25: the corners at 0
    // move to 29.3 and come forward, those at 100 move to 70.7 and go back. At time 1 d is about
    // 100 and the sides have changed places.
    const float edge = farIsLarger ? far : near;
    const float d = edge - edge * m;
    const float dz = std::fabs(std::floor(edge * mz / 4));
    for (const Vec2& corner : farIsLarger ? nearSide : farSide) {
        Vec3 v = grid->restVertexAt(corner);
        v.*axis = d;
        v.z += dz;
        grid->setVertexAt(corner, v);
    }
    for (const Vec2& corner : farIsLarger ? farSide : nearSide) {
        Vec3 v = grid->restVertexAt(corner);
        v.*axis -= d;
        v.z -= dz;
        grid->setVertexAt(corner, v);
    }
}

} // namespace e2d
