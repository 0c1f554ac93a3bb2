/*
 * Makes autoreleased boolean objects; clone goes through the same factory, so copies are
 * autoreleased too.
 */
#include "base/legacy/__Bool.h"

#include <new>

namespace e2d {

__Bool* __Bool::create(bool v)
{
    auto* obj = new (std::nothrow) __Bool(v);
    if (obj)
        obj->autorelease();
    return obj;
}

void __Bool::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Bool* __Bool::clone() const
{
    return create(_value);
}

} // namespace e2d
