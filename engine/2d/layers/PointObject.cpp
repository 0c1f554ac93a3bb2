/*
 * Makes autoreleased parallax records; whoever keeps one beyond the pool must retain it.
 */
#include "2d/layers/PointObject.h"

namespace e2d {

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset)
{
    auto* point = new PointObject(ratio, offset);
    point->autorelease();
    return point;
}

PointObject::~PointObject() = default;

} // namespace e2d
