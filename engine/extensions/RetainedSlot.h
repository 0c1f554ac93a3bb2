#pragma once
// Stores a reference-counted object in a member that owns one reference:
// the new object is retained before the old one is released, so storing
// the object a slot already holds is safe.

namespace e2d {
namespace extension {

template <typename T> void assignRetained(T*& slot, T* value)
{
    if (value == slot)
        return;
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

template <typename T> void clearRetained(T*& slot)
{
    assignRetained(slot, static_cast<T*>(nullptr));
}

} // namespace extension
} // namespace e2d
