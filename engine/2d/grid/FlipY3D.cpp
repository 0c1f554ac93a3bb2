/*
 * Runs the base class's flip along y instead of x, so the lower and upper corners change places.
 */
#include "2d/grid/FlipY3D.h"

#include <new>

namespace e2d {

FlipY3D* FlipY3D::create(float duration)
{
    return initialised(new (std::nothrow) FlipY3D(), duration);
}

FlipY3D* FlipY3D::clone() const
{
    return create(_duration);
}

void FlipY3D::update(float time)
{
    turnOver(time, false);
}

} // namespace e2d
