#pragma once
// Implemented by a node that supplies, by name, the callbacks the editor
// stored on the widgets of a layout. While the layout loader builds the tree
// below such a node, the widgets bind to it. Each locate operation returns an
// empty callable when it has nothing for the name.

#include "ui/core/Widget.h"

#include <string>

namespace studio {

class WidgetCallBackHandlerProtocol {
public:
    virtual ~WidgetCallBackHandlerProtocol() = default;

    virtual e2d::ui::Widget::ccWidgetTouchCallback locateTouchCallback(const std::string& /*callBackName*/)
    {
        return nullptr;
    }
    virtual e2d::ui::Widget::ccWidgetClickCallback locateClickCallback(const std::string& /*callBackName*/)
    {
        return nullptr;
    }
    virtual e2d::ui::Widget::ccWidgetEventCallback locateEventCallback(const std::string& /*callBackName*/)
    {
        return nullptr;
    }
};

} // namespace studio
