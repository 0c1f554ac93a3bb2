/*
 * Makes autoreleased double objects; clone passes the stored value to the same factory, giving an
 * independent autoreleased copy.
 */
#include "base/legacy/__Double.h"

#include <new>

namespace e2d {

__Double* __Double::create(double v)
{
    auto* obj = new (std::nothrow) __Double(v);
    if (obj)
        obj->autorelease();
    return obj;
}

void __Double::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Double* __Double::clone() const
{
    return create(_value);
}

} // namespace e2d
