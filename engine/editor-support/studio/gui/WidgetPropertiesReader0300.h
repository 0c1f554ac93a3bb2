#pragma once
// Builds the widget tree of an older UI file of version 0.2.5.0 and later,
// JSON or binary document: each widget comes from the object factory by its
// class name, and the widget reader registered for the class applies its
// options. A widget of a custom class is read by the reader of its own class
// and then gets its "customProperty" JSON through GUIReader's parse maps.
// Children of a page view become pages, of a list view items, of another
// panel plain children; a child of any other widget is shifted by that
// widget's anchor point.

#include "editor-support/studio/gui/WidgetPropertiesReader.h"

namespace studio {

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0300() = default;

    e2d::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
    void applyReaderJson(WidgetReaderProtocol* reader, e2d::ui::Widget* widget,
                         const rapidjson::Value& options) override;
    void applyCustomJson(const std::string& className, e2d::ui::Widget* widget,
                         const rapidjson::Value& custom) override;
    e2d::ui::Widget* buildFromDocument(BinDocLoader* loader, stExpBinNode* root, const std::string& fileName) override;
    e2d::ui::Widget* widgetFromDocumentNode(BinDocLoader* loader, stExpBinNode* node) override;
    void applyReaderDocument(WidgetReaderProtocol* reader, e2d::ui::Widget* widget, BinDocLoader* loader,
                             stExpBinNode* options) override;
    // The custom properties of a binary-document widget go through the JSON
    // road; nothing here.
    virtual void applyCustomDocument(const std::string& className, e2d::ui::Widget* widget, BinDocLoader* loader,
                                     stExpBinNode* custom);
    // Parses a custom-property text (null or empty: no properties) and hands
    // it to applyCustomJson; text that is not JSON is logged and handed over
    // as a null value.
    void applyCustomText(const std::string& className, e2d::ui::Widget* widget, const char* text);

private:
    // Attaches a child by the parent's kind.
    static void attachChild(e2d::ui::Widget* parent, e2d::ui::Widget* child);
    // The reader for a widget made from `className` (its class reader, or
    // the reader of the widget's own class); null when there is none.
    static WidgetReaderProtocol* readerFor(const std::string& className, e2d::ui::Widget* widget, bool* custom);
};

} // namespace studio
