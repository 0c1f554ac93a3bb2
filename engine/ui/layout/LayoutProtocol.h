#pragma once
// What a layout manager asks of the container it arranges.

#include "base/Vector.h"
#include "math/Size.h"

namespace e2d {

class Node;

namespace ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    // A new autoreleased manager for the container's layout type, or null
    // when its children keep their own positions.
    virtual LayoutManager* makeLayoutManager() = 0;
    virtual Size getLayoutAreaSize() const = 0;
    virtual const Vector<Node*>& getLayoutChildren() const = 0;
    virtual void doLayout() = 0;
};

} // namespace ui
} // namespace e2d
