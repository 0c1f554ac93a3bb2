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

} // namespace ui
} // namespace e2d
