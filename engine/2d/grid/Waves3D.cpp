#include "2d/grid/Waves3D.h"

#include <cmath>
#include <new>

namespace e2d {

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    return initialised(new (std::nothrow) Waves3D(), duration, gridSize, waves, amplitude);
}

Waves3D* Waves3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Waves3D::update(float time)
{
    const float pi = 3.1415927f;
    moveVertices([&](Vec3& v, const Vec2&) {
        v.z += std::sin(time * pi * _waves * 2 + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate;
    });
}

} // namespace e2d
