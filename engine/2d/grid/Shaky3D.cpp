/*
 * Moves the grid's vertices by fresh random offsets at each update and ignores the time, so the
 * shaking follows no curve and has no end pose of its own.
 */
#include "2d/grid/Shaky3D.h"

namespace e2d {

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _range = range;
    _shakeZ = shakeZ;
    return true;
}

void Shaky3D::update(float /*time*/)
{
    if (_range == 0)
        return;
    moveVertices([this](Vec3& v, const Vec2&) {
        v.x += randomOffset(_range);
        v.y += randomOffset(_range);
        if (_shakeZ)
            v.z += randomOffset(_range);
    });
}

} // namespace e2d
