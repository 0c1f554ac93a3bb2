/*
 * Fixes the tension at 0.5 on init; clone and reverse build new actions on their own copies of the
 * points, so later edits to one path leave the other alone.
 */
#include "2d/motion/CatmullRomTo.h"

#include <new>

namespace e2d {

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points)
{
    return initialised(new (std::nothrow) CatmullRomTo(), duration, points);
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const
{
    return create(_duration, _points->clone());
}

CatmullRomTo* CatmullRomTo::reverse() const
{
    return create(_duration, _points->reverse());
}

} // namespace e2d
