/*
 * Fixes the tension at 0.5 on init, so clone and reverse hand on just the duration and the points,
 * and the relative spline base does the moving.
 */
#include "2d/motion/CatmullRomBy.h"

#include <new>

namespace e2d {

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points)
{
    return initialised(new (std::nothrow) CatmullRomBy(), duration, points);
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const
{
    return create(_duration, _points->clone());
}

CatmullRomBy* CatmullRomBy::reverse() const
{
    return create(_duration, reversedRelativePath(_points));
}

} // namespace e2d
