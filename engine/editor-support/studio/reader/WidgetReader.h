#pragma once
// Reader of the properties every widget of a layout has, and the base of all
// widget readers (one reader per widget class, found through the object
// factory by the class name followed by "Reader").
//
// Four roads lead to a widget: the .csb options table (applyOptionsTable,
// createNodeFromTable, and verifyOptionsTable before either), the editor's
// XML written into that table (buildOptionsTable), an older UI file's JSON
// "options" object (applyJsonProperties) and an older binary document's
// options node (applyDocumentProperties). A concrete reader handles its own
// keys and hands the common ones to the operations here; the support
// operations below serve the concrete readers on the older roads.
//
// Every reader class has one instance, made on first use and kept for the
// process. The binary-document road collects a widget's values in that
// instance during one pass over its options node. Main thread only; nothing
// here is locked.

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"
#include "editor-support/studio/reader/ReaderMembers.h"
#include "editor-support/studio/reader/WidgetReaderProtocol.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Vec2.h"
#include "ui/core/Widget.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace studio {

namespace csb {
struct CsbResourceData;
struct CsbWidgetOptions;
} // namespace csb

class WidgetReader : public e2d::Ref, public WidgetReaderProtocol, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process; null only when it cannot be
    // allocated (the next call tries again).
    static WidgetReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    // Older UI files: the common keys of a widget's JSON options.
    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour, anchor point and flips of the same JSON options;
    // concrete readers call it last on their JSON road.
    virtual void applyJsonColorProperties(e2d::ui::Widget* widget, const rapidjson::Value& options);
    // Older binary documents: the common keys of a widget's options node.
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;

    // Writes a CsbWidgetOptions table (with its CsbLayoutComponent) from the
    // editor's object element.
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbWidgetOptions table and `node` a ui::Widget; any
    // other node is refused with a log line.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A plain widget with the table applied through this reader's own
    // applyOptionsTable.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The node's layout component from the layout-component table of a
    // CsbWidgetOptions table; nothing when that table is absent.
    void applyLayoutComponentTable(e2d::Node* node, const flatbuffers::Table* options);

    // Support of the older roads.

    // Sets the anchor point when "anchorPointX" or "anchorPointY" is present;
    // an absent one keeps the widget's coordinate.
    void applyJsonAnchorPoint(e2d::ui::Widget* widget, const rapidjson::Value& options);
    // Bracket every pass over a binary-document options node: begin takes
    // position, opacity and anchor point from the widget and whitens it; end
    // applies what the pass collected.
    void beginDocumentProperties(e2d::ui::Widget* widget);
    void endDocumentProperties(e2d::ui::Widget* widget);
    // Applies one child of a binary-document options node when its key is one
    // of the basic group (size, position, tags, name, transform, visibility,
    // layout parameter) or of the colour group (opacity, colour, flips,
    // anchor point). True when the key was one of the group.
    bool applyDocumentBasicKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* child);
    bool applyDocumentColorKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* child);
    // A "layoutParameter" node: a linear (type 1) or relative (type 2)
    // parameter with its margin; any other type attaches none.
    void applyDocumentLayoutParameter(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node);
    // The image path of a JSON resource object (`key` holds the name) or of
    // a binary-document resource node, for resource type `type` (0 a file in
    // the UI file's folder, 1 a sprite-frame name); empty otherwise.
    std::string jsonResourcePath(const rapidjson::Value& resource, const char* key, int type);
    std::string documentResourcePath(BinDocLoader* loader, stExpBinNode* resource, int type);
    // The binary document's text conversions: C library integers and
    // decimals (text without a number reads 0); a boolean is true only for
    // text that reads exactly 1.
    static int parseIntValue(const std::string& text);
    static bool parseBoolValue(const std::string& text);
    static float parseFloatValue(const std::string& text);

    // Shared by the widget readers on the XML and table roads.

    // An image named by the editor's XML: a child element with "Path",
    // "Type" and "Plist".
    struct XmlResource {
        std::string path;
        std::string plistFile;
        int resourceType = 0;
    };
    // The editor's XML values: booleans are exactly "True"; numbers follow
    // the C library (text without a number reads 0); bytes keep the low 8
    // bits of their integer.
    static bool xmlBool(const char* text);
    static float xmlFloat(const char* text);
    static std::uint8_t xmlByte(const char* text);
    // Two float attributes of an element, by name; absent ones keep *x, *y.
    static void readXmlPair(const tinyxml2::XMLElement* element, const char* xName, const char* yName, float* x,
                            float* y);
    // The channels of a colour element ("A" only with `withAlpha`) over
    // `color`.
    static e2d::Color4B readXmlColor(const tinyxml2::XMLElement* element, const e2d::Color4B& color, bool withAlpha);
    // The widget texture type of a resource type (1 a sprite frame, else a
    // file).
    static e2d::ui::Widget::TextureType textureTypeOf(int resourceType);

    // The resource type of an XML "Type" value by the serializer's rule
    // (CsbSerializer::getResourceType).
    static int xmlResourceType(const std::string& type);
    static XmlResource readXmlResource(const tinyxml2::XMLElement* element);
    // Lists the sprite sheet of a sheet-frame image (type 1) in the root of
    // the layout `builder` converts; call it with no table under way.
    static void registerXmlTexture(flatbuffers::FlatBufferBuilder* builder, const XmlResource& resource);
    static flatbuffers::Offset<csb::CsbResourceData> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                                   const XmlResource& resource);

    // Where the image of a .csb resource table is: 0 a file that exists, 1 a
    // sprite frame already in the sprite-frame cache, -1 nowhere (logged,
    // naming `what`). A type-0 name that is no file is taken as a frame only
    // with `frameFallback`. An absent table or empty path is -1 without a
    // log line. Names that would leave the search paths are refused.
    static int locateResource(const csb::CsbResourceData* resource, bool frameFallback, const char* what,
                              std::string* path);
    // The widget under a node handed to a reader, or null with a log line
    // naming the reader.
    static e2d::ui::Widget* widgetOf(e2d::Node* node, const char* reader);
    // The widget of class W a concrete reader was handed, or null with a log
    // line naming the reader and what the widget should be ("ButtonReader",
    // "a button"). The JSON road refuses any other widget; the table road any
    // other node, and a missing table (a null node without a log line).
    template <class W> static W* jsonTarget(e2d::ui::Widget* widget, const char* reader, const char* kind)
    {
        auto* target = dynamic_cast<W*>(widget);
        if (!target) {
            logRefusedTarget(reader, "widget", kind);
        }
        return target;
    }
    template <class W>
    static W* tableTarget(e2d::Node* node, const flatbuffers::Table* table, const char* reader, const char* kind)
    {
        auto* target = dynamic_cast<W*>(node);
        if (!target || !table) {
            if (node) {
                logRefusedTarget(reader, "node", kind);
            }
            return nullptr;
        }
        return target;
    }
    static void logRefusedTarget(const char* reader, const char* handed, const char* kind);
    // The common table applied as WidgetReader's applyOptionsTable does,
    // whatever reader calls it.
    void applyWidgetOptions(e2d::Node* node, const csb::CsbWidgetOptions* options);

protected:
    WidgetReader() = default;
    ~WidgetReader() override = default;

    // Scratch state of the binary-document road: taken from each widget at
    // the start of its pass, applied at the end.
    float _sizePercentX = 0, _sizePercentY = 0;
    float _positionPercentX = 0, _positionPercentY = 0;
    float _width = 0, _height = 0;
    e2d::Color3B _color = e2d::Color3B::WHITE;
    int _opacity = 255;
    e2d::Vec2 _position;
    bool _isAdaptScreen = false;
    e2d::Vec2 _originalAnchorPoint;
};

} // namespace studio
