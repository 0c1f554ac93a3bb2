/*
 * Pushes the grid points inside a radius along z. The result does not depend on time, so update
 * works only while the dirty flag is set.
 */
#include "2d/grid/Lens3D.h"

#include <cmath>
#include <new>

namespace e2d {

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    return initialised(new (std::nothrow) Lens3D(), duration, gridSize, position, radius);
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _radius = radius;
    return true;
}

Lens3D* Lens3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius);
}

void Lens3D::update(float time)
{
    (void)time;
    if (!_dirty)
        return;
    const bool moved = moveVertices([this](Vec3& v, const Vec2&) {
        const float r = (_position - Vec2(v.x, v.y)).length();
        if (r < _radius) {
            float p = (_radius - r) / _radius;
            if (p == 0.0f)
                p = 0.001f;
            // This is the radius times p to the power of the lens effect. With radius 100, r 50
            // and effect 0.7, n is about 61.6 and z moves by about 43.
            const float n = _radius * std::exp(std::log(p) * _lensEffect);
            if (r > 0.0f)
                v.z += (_concave ? -1.0f : 1.0f) * _lensEffect * n;
        }
    });
    // If no vertices were moved, the flag stays set and the next update tries again.
    if (moved)
        _dirty = false;
}

} // namespace e2d
