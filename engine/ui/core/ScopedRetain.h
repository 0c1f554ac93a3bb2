#pragma once
// One reference held for a scope, so that callbacks run inside it may remove
// or release the object that calls them.

#include "base/Ref.h"

namespace e2d {
namespace ui {

class ScopedRetain {
public:
    explicit ScopedRetain(Ref* object) : _object(object) { _object->retain(); }
    ~ScopedRetain() { _object->release(); }
    ScopedRetain(const ScopedRetain&) = delete;
    ScopedRetain& operator=(const ScopedRetain&) = delete;

private:
    Ref* _object;
};

} // namespace ui
} // namespace e2d
