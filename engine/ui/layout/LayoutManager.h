#pragma once
// Places the children of a container in one pass. Managers only set child
// positions, never sizes, and only of widget children whose current layout
// parameter is of the manager's kind; other children are skipped and do
// not move the running edge. A manager lives for one pass.

#include "base/Ref.h"

#include <typeinfo>

namespace e2d {

class Node;

namespace ui {

class LayoutProtocol;
class Widget;

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;

    // The child as a widget, or null. A general downcast through the
    // widget's two bases is the dearest step of a pass, and the children of
    // one container are mostly of one class: once a class is known to be a
    // widget class, its next instances are converted directly.
    Widget* asWidget(Node* node);

    // Where along one axis a child's anchor goes for its box (of the given
    // extent) to sit at the start (left or bottom), the centre or the end
    // (right or top) of the container's extent.
    enum class Edge { Start, Centre, End };
    static float alignedPosition(Edge edge, float containerExtent, float anchor, float extent);

private:
    const std::type_info* _knownWidgetClass = nullptr;
};

} // namespace ui
} // namespace e2d
