#include "2d/grid/FlipX3D.h"

#include "2d/grid/Grid3D.h"
#include "base/Log.h"

#include <cmath>
#include <new>

namespace e2d {

FlipX3D* FlipX3D::create(float duration)
{
    auto* action = new (std::nothrow) FlipX3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool FlipX3D::initWithDuration(float duration)
{
    return initWithSize(Size(1, 1), duration);
}

bool FlipX3D::initWithSize(const Size& gridSize, float duration)
{
    if (gridSize.width != 1.0f || gridSize.height != 1.0f) {
        log("FlipX3D::initWithSize refused a %gx%g grid: the flip needs 1 x 1", gridSize.width, gridSize.height);
        return false;
    }
    return Grid3DAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const
{
    return create(_duration);
}

void FlipX3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const float angle = pi * time;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2);
    const float x0 = grid->restVertexAt(Vec2(1, 1)).x;
    const float x1 = grid->restVertexAt(Vec2(0, 0)).x;
    float x;
    Vec2 a, b, c, d;
    if (x0 > x1) {
        a = Vec2(0, 0);
        b = Vec2(0, 1);
        c = Vec2(1, 0);
        d = Vec2(1, 1);
        x = x0;
    } else {
        c = Vec2(0, 0);
        d = Vec2(0, 1);
        a = Vec2(1, 0);
        b = Vec2(1, 1);
        x = x1;
    }
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz / 4));
    for (const Vec2& left : {a, b}) {
        Vec3 v = grid->restVertexAt(left);
        v.x = dx;
        v.z += dz;
        grid->setVertexAt(left, v);
    }
    for (const Vec2& right : {c, d}) {
        Vec3 v = grid->restVertexAt(right);
        v.x -= dx;
        v.z -= dz;
        grid->setVertexAt(right, v);
    }
}

} // namespace e2d
