#include "ui/layout/LinearLayoutManager.h"

#include "ui/core/Widget.h"
#include "ui/layout/LayoutProtocol.h"

namespace e2d {
namespace ui {

void LinearLayoutManager::doLayout(LayoutProtocol* layout)
{
    if (!layout)
        return;
    const Size layoutSize = layout->getLayoutAreaSize();
    // Held for the pass: moving a child may run code that changes the list.
    const Vector<Node*> children(layout->getLayoutChildren());
    float edge = firstEdge(layoutSize);
    for (Node* node : children) {
        Widget* child = asWidget(node);
        if (!child)
            continue;
        auto* parameter = child->getLayoutParameter();
        if (!parameter || parameter->getLayoutType() != LayoutParameter::Type::LINEAR)
            continue;
        edge = placeChild(child, static_cast<LinearLayoutParameter*>(parameter)->getGravity(), parameter->getMargin(),
                          layoutSize, edge);
    }
}

} // namespace ui
} // namespace e2d
