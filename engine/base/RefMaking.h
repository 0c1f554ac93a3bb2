#pragma once
// The steps every reference-counted class repeats around its objects:
// - initAutoreleased(new (std::nothrow) T(...)[, init]): the second step of
//   making one. The object comes back autoreleased when it was allocated
//   and init(object) (object->init() by default) said yes; otherwise it is
//   deleted and the result is null. Call it where init is reachable (a
//   class's own create passes a lambda for a protected init).
// - assignRetained(slot, value): a retaining setter. The new value is
//   retained before the old one is released (so assigning the same object,
//   or one the old value alone keeps alive, is safe); says whether the slot
//   changed.

#include "base/Ref.h"

namespace e2d {

template <class T, class Init> T* initAutoreleased(T* object, Init&& init)
{
    if (!object)
        return nullptr;
    if (!init(object)) {
        delete static_cast<Ref*>(object);
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <class T> T* initAutoreleased(T* object)
{
    return initAutoreleased(object, [](T* made) { return made->init(); });
}

template <class T> bool assignRetained(T*& slot, T* value)
{
    if (slot == value)
        return false;
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
    return true;
}

} // namespace e2d
