#include "2d/grid/Shaky3D.h"

#include "2d/grid/Grid3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    auto* action = new (std::nothrow) Shaky3D();
    if (!action)
        return nullptr;
    if (!action->initWithDuration(duration, gridSize, range, shakeZ)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!Grid3DAction::initWithDuration(duration, gridSize))
        return false;
    _range = range;
    _shakeZ = shakeZ;
    return true;
}

Shaky3D* Shaky3D::clone() const
{
    return create(_duration, _gridSize, _range, _shakeZ);
}

void Shaky3D::update(float time)
{
    (void)time;
    Grid3D* grid = grid3D();
    if (!grid || _range == 0)
        return;
    const unsigned int columns = static_cast<unsigned int>(_gridSize.width);
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i <= columns; ++i) {
        for (unsigned int j = 0; j <= rows; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->restVertexAt(pos);
            v.x += static_cast<float>(std::rand() % (_range * 2) - _range);
            v.y += static_cast<float>(std::rand() % (_range * 2) - _range);
            if (_shakeZ)
                v.z += static_cast<float>(std::rand() % (_range * 2) - _range);
            grid->setVertexAt(pos, v);
        }
    }
}

} // namespace e2d
