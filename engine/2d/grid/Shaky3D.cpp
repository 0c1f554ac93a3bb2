#include "2d/grid/Shaky3D.h"

#include <new>

namespace e2d {

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    return initialised(new (std::nothrow) Shaky3D(), duration, gridSize, range, shakeZ);
}

Shaky3D* Shaky3D::clone() const
{
    return create(_duration, _gridSize, _range, _shakeZ);
}

void Shaky3D::update(float /*time*/)
{
    if (_range == 0)
        return;
    moveVertices([this](Vec3& v, const Vec2&) {
        v.x += offset();
        v.y += offset();
        if (_shakeZ)
            v.z += offset();
    });
}

} // namespace e2d
