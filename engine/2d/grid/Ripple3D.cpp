#include "2d/grid/Ripple3D.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                           float amplitude)
{
    auto* action = new (std::nothrow) Ripple3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, position, radius, waves, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    return true;
}

Ripple3D* Ripple3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (!grid)
        return;
    const float pi = 3.1415927f;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            const float r = (_position - Vec2(v.x, v.y)).length();
            if (r < _radius) {
                const float q = _radius - r;
                const float rate = std::pow(q / _radius, 2.0f);
                v.z += std::sin(time * pi * _waves * 2 + q * 0.1f) * _amplitude * _amplitudeRate * rate;
            }
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
