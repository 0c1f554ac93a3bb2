#pragma once
// Base of the versioned builders of an older UI file's widget tree. One is
// made for one file load (GUIReader picks it by the file's version) and
// deleted after it; it keeps the folder of the file, which goes in front of
// the file's relative resource names.
//
// The tree of a file is bounded: at most kMaxDepth levels and kMaxWidgets
// widgets per load; deeper levels and further widgets are skipped with one
// log line. Main thread only.

#include "base/Ref.h"

#include <rapidjson/fwd.h>

#include <string>

namespace e2d::ui {
class Widget;
}

namespace studio {

class BinDocLoader;
class WidgetReaderProtocol;
struct stExpBinNode;

class WidgetPropertiesReader : public e2d::Ref {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxWidgets = 20000;

    ~WidgetPropertiesReader() override = default;

    // The root widget (autoreleased) of a parsed older UI JSON document:
    // loads its sprite sheets, records its design size, builds the tree.
    virtual e2d::ui::Widget* buildFromJson(const rapidjson::Value& root, const std::string& folder,
                                           const std::string& fileName);
    // One widget node with its children; null for a node that makes none.
    virtual e2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) = 0;
    virtual void applyReaderJson(WidgetReaderProtocol* reader, e2d::ui::Widget* widget,
                                 const rapidjson::Value& options);
    // The custom properties of a widget of a custom class.
    virtual void applyCustomJson(const std::string& className, e2d::ui::Widget* widget, const rapidjson::Value& custom);
    // The same tree read from a binary document.
    virtual e2d::ui::Widget* buildFromDocument(BinDocLoader* loader, stExpBinNode* root, const std::string& fileName);
    virtual e2d::ui::Widget* widgetFromDocumentNode(BinDocLoader* loader, stExpBinNode* node);
    virtual void applyReaderDocument(WidgetReaderProtocol* reader, e2d::ui::Widget* widget, BinDocLoader* loader,
                                     stExpBinNode* options);

    // The widget class a file class name stands for ("Panel" is "Layout",
    // "Label" and "TextArea" are "Text", "TextButton" is "Button",
    // "LabelAtlas" is "TextAtlas", "LabelBMFont" is "TextBMFont").
    static std::string widgetClassName(const std::string& fileClassName);
    // The widget class name followed by "Reader".
    static std::string readerNameForClass(const std::string& widgetClass);
    // The reader of a widget's own class ("WidgetReader" for a plain or
    // unknown widget); empty for no widget.
    static std::string readerNameForWidget(e2d::ui::Widget* widget);
    // A new widget of a file class name from the object factory; null when
    // the name is not registered or makes no widget.
    static e2d::ui::Widget* createWidgetOfClass(const std::string& fileClassName);
    static WidgetReaderProtocol* createReaderOfClass(const std::string& readerName);
    // Sets the anchor point from "anchorPointX" and "anchorPointY" when
    // either is present; an absent one keeps the widget's coordinate.
    static void anchorPointFromJson(e2d::ui::Widget* widget, const rapidjson::Value& options);

protected:
    // Counts one more widget at `depth`; false (logged once) beyond the bounds.
    bool admitWidget(int depth);

    std::string _filePath;
    std::string _fileName;
    int _depth = 0;
    int _widgets = 0;
    bool _boundLogged = false;
};

} // namespace studio
