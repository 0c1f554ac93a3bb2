#include "2d/grid/FlipY3D.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <new>

namespace e2d {

FlipY3D* FlipY3D::create(float duration)
{
    auto* action = new (std::nothrow) FlipY3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

FlipY3D* FlipY3D::clone() const
{
    return create(_duration);
}

void FlipY3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const float angle = pi * time;
    const float mz = std::sin(angle);
    const float my = std::cos(angle / 2);
    const float y0 = grid->restVertexAt(Vec2(1, 1)).y;
    const float y1 = grid->restVertexAt(Vec2(0, 0)).y;
    float y;
    Vec2 a, b, c, d;
    if (y0 > y1) {
        a = Vec2(0, 0);
        b = Vec2(1, 0);
        c = Vec2(0, 1);
        d = Vec2(1, 1);
        y = y0;
    } else {
        c = Vec2(0, 0);
        d = Vec2(1, 0);
        a = Vec2(0, 1);
        b = Vec2(1, 1);
        y = y1;
    }
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz / 4));
    for (const Vec2& lower : {a, b}) {
        Vec3 v = grid->restVertexAt(lower);
        v.y = dy;
        v.z += dz;
        grid->setVertexAt(lower, v);
    }
    for (const Vec2& upper : {c, d}) {
        Vec3 v = grid->restVertexAt(upper);
        v.y -= dy;
        v.z -= dz;
        grid->setVertexAt(upper, v);
    }
}

} // namespace e2d
