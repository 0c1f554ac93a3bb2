/*
 * Makes autoreleased integer objects; clone calls the same factory and so returns null too when
 * memory runs out.
 */
#include "base/legacy/__Integer.h"

#include <new>

namespace e2d {

__Integer* __Integer::create(int v)
{
    auto* obj = new (std::nothrow) __Integer(v);
    if (obj)
        obj->autorelease();
    return obj;
}

void __Integer::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Integer* __Integer::clone() const
{
    return create(_value);
}

} // namespace e2d
