#include "2d/grid/Lens3D.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    auto* action = new (std::nothrow) Lens3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, position, radius)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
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
    Grid3D* grid = grid3D();
    if (!grid || !_dirty)
        return;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            const float r = (_position - Vec2(v.x, v.y)).length();
            if (r < _radius) {
                float p = (_radius - r) / _radius;
                if (p == 0.0f)
                    p = 0.001f;
                const float n = _radius * std::exp(std::log(p) * _lensEffect);
                if (r > 0.0f)
                    v.z += (_concave ? -1.0f : 1.0f) * _lensEffect * n;
            }
            grid->setVertexAt(pos, v);
        }
    }
    _dirty = false;
}

} // namespace e2d
