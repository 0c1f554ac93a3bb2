#include "2d/grid/Shaky3D.h"

#include <new>

namespace e2d {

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
