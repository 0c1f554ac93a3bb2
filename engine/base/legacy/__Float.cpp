/*
 * Makes autoreleased float objects; a clone comes from the same factory, so it shares nothing with
 * its source.
 */
#include "base/legacy/__Float.h"

#include <new>

namespace e2d {

__Float* __Float::create(float v)
{
    auto* obj = new (std::nothrow) __Float(v);
    if (obj)
        obj->autorelease();
    return obj;
}

void __Float::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Float* __Float::clone() const
{
    return create(_value);
}

} // namespace e2d
