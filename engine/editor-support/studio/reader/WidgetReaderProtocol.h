#pragma once
// The interface through which the older UI file readers hand a widget its
// options: a JSON "options" object, or the widget's options node of a binary
// document. Every widget reader implements it beside NodeReaderProtocol.

#include <rapidjson/fwd.h>

namespace e2d::ui {
class Widget;
}

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class WidgetReaderProtocol {
public:
    WidgetReaderProtocol() = default;
    virtual ~WidgetReaderProtocol() = default;

    virtual void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) = 0;
};

} // namespace studio
