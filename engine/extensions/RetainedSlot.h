#pragma once
// Stores a reference-counted object in a member that owns one reference
// (assignRetained, from base/RefMaking.h: the new object is retained before
// the old one is released, so storing the object a slot already holds is
// safe), and empties such a member.

#include "base/RefMaking.h"

namespace e2d {
namespace extension {

using e2d::assignRetained;

template <typename T> void clearRetained(T*& slot)
{
    assignRetained(slot, static_cast<T*>(nullptr));
}

} // namespace extension
} // namespace e2d
