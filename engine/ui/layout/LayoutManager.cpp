/*
 * Converts children to widgets and computes aligned coordinates for the managers built on it; a
 * class that has passed dynamic_cast is recognised by its typeid afterwards.
 */
#include "ui/layout/LayoutManager.h"

#include "ui/core/Widget.h"

namespace e2d {
namespace ui {

Widget* LayoutManager::asWidget(Node* node)
{
    if (!node)
        return nullptr;
    const std::type_info& type = typeid(*node);
    if (_knownWidgetClass && type == *_knownWidgetClass)
        return static_cast<Widget*>(node);
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget)
        _knownWidgetClass = &type;
    return widget;
}

// With container extent 200, box extent 40 and anchor 0, Start gives 0, Centre 80 and End 160.
float LayoutManager::alignedPosition(Edge edge, float containerExtent, float anchor, float extent)
{
    switch (edge) {
    case Edge::Start:
        break;
    case Edge::Centre:
        return containerExtent * 0.5f - (0.5f - anchor) * extent;
    case Edge::End:
        return containerExtent - (1.0f - anchor) * extent;
    }
    return anchor * extent;
}

} // namespace ui
} // namespace e2d
