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
#include "math/Rect.h"
#include "math/Vec2.h"
#include "ui/core/Widget.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace studio {

namespace csb {
struct CsbColor;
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
    // The pass of a concrete reader over its options node, between begin
    // and end: the basic and colour keys are applied here, every other child
    // is handed to `visit` with its key and value text, in order.
    using DocumentKeyVisit = std::function<void(const std::string& key, const std::string& value, stExpBinNode* child)>;
    void eachDocumentKey(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options,
                         const DocumentKeyVisit& visit);
    // A "layoutParameter" node: a linear (type 1) or relative (type 2)
    // parameter with its margin; any other type attaches none.
    void applyDocumentLayoutParameter(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node);
    // The image path of a JSON resource object (`key` holds the name) or of
    // a binary-document resource node, for resource type `type` (0 a file in
    // the UI file's folder, 1 a sprite-frame name); empty otherwise.
    std::string jsonResourcePath(const rapidjson::Value& resource, const char* key, int type);
    std::string documentResourcePath(BinDocLoader* loader, stExpBinNode* resource, int type);
    // An image named on an older road, ready for a widget's loading
    // operation; `found` is false when nothing named it.
    struct NamedImage {
        bool found = false;
        std::string path;
        e2d::ui::Widget::TextureType type = e2d::ui::Widget::TextureType::LOCAL;
    };
    // The image of the JSON resource object options[key] (always found), or
    // of a binary-document resource node (found when it has its three
    // children).
    NamedImage jsonImage(const rapidjson::Value& options, const char* key);
    NamedImage documentImage(BinDocLoader* loader, stExpBinNode* resource);
    // The binary document's text conversions: C library integers and
    // decimals (text without a number reads 0); a boolean is true only for
    // text that reads exactly 1.
    static int parseIntValue(const std::string& text);
    static bool parseBoolValue(const std::string& text);
    static float parseFloatValue(const std::string& text);
    // The cap insets of a nine-slice image: from the JSON keys "capInsetsX",
    // "capInsetsY", "capInsetsWidth" and "capInsetsHeight" (absent ones read
    // 0, 0, `absentSize`, `absentSize`), or from the same keys of a
    // binary-document options node one child at a time (true when `key` is
    // one of them).
    static e2d::Rect jsonCapInsets(const rapidjson::Value& options, float absentSize);
    static bool readDocumentCapInset(const std::string& key, const std::string& value, e2d::Rect* insets);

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
    // The editor's cap insets, one attribute at a time: "Scale9OriginX",
    // "Scale9OriginY", "Scale9Width" and "Scale9Height" (true when `name` is
    // one of them).
    static bool readXmlCapInset(const std::string& name, const char* value, e2d::Rect* insets);
    // Two float attributes of an element, by name; absent ones keep *x, *y.
    static void readXmlPair(const tinyxml2::XMLElement* element, const char* xName, const char* yName, float* x,
                            float* y);
    // The channels of a colour element ("A" only with `withAlpha`) over
    // `color`.
    // A colour of a .csb table, with its alpha.
    static e2d::Color4B colorOf(const csb::CsbColor* color);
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
    // The document keys every nine-slice image widget (an image view, a
    // loading bar) shares: "scale9Enable", the key `imageKey` of its image
    // (loaded through loadTexture) and the four cap insets, collected into
    // `insets`. True when `key` was one of them.
    template <class W>
    bool applyDocumentNineSliceKey(W* widget, const char* imageKey, const std::string& key, const std::string& value,
                                   BinDocLoader* loader, stExpBinNode* child, e2d::Rect* insets)
    {
        if (readDocumentCapInset(key, value, insets)) {
            return true;
        }
        if (key == "scale9Enable") {
            widget->setScale9Enabled(parseBoolValue(value));
            return true;
        }
        if (key != imageKey) {
            return false;
        }
        if (const NamedImage named = documentImage(loader, child); named.found) {
            widget->loadTexture(named.path, named.type);
        }
        return true;
    }
    // A widget with a fixed set of images (a check box's five, a slider's
    // five) names them in one table of slots, in the order of every road: the
    // JSON and document key, the editor's XML child and the widget operation
    // that loads the image (of class W or a base of it).
    template <class W> struct ImageSlot {
        const char* key;
        const char* xmlChild;
        void (W::*load)(const std::string&, e2d::ui::Widget::TextureType);
    };
    // The JSON road: loads the images of slots [first, last).
    template <class Widget, class Slot>
    void loadJsonImages(Widget* widget, const rapidjson::Value& options, const Slot* first, const Slot* last)
    {
        for (; first != last; ++first) {
            const NamedImage named = jsonImage(options, first->key);
            (widget->*first->load)(named.path, named.type);
        }
    }
    // The document road: loads the image of the slot keyed `key` when its
    // node names one.
    template <class Widget, class Slot, std::size_t N>
    void loadDocumentImage(Widget* widget, const Slot (&slots)[N], const std::string& key, BinDocLoader* loader,
                           stExpBinNode* child)
    {
        for (const Slot& slot : slots) {
            if (key != slot.key) {
                continue;
            }
            if (const NamedImage named = documentImage(loader, child); named.found) {
                (widget->*slot.load)(named.path, named.type);
            }
        }
    }
    // The XML road: each slot's image from its child element (the sheet of a
    // frame listed with `builder`), written once all are read. `retype`, when
    // given, replaces the resource type read from the child's "Type".
    template <class Slot, std::size_t N>
    static void writeXmlImages(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                               const Slot (&slots)[N], flatbuffers::Offset<csb::CsbResourceData> (&written)[N],
                               const std::function<int(const std::string&)>& retype = {})
    {
        const char* childNames[N];
        for (std::size_t i = 0; i < N; ++i) {
            childNames[i] = slots[i].xmlChild;
        }
        XmlResource images[N];
        readXmlImages(objectData, builder, childNames, images, N, retype);
        for (std::size_t i = 0; i < N; ++i) {
            written[i] = writeResource(builder, images[i]);
        }
    }
    // The table road: loads each slot's image from its resource table where
    // one is found (`frameFallback` as for locateResource; `what` names the
    // images in log lines).
    template <class Widget, class Slot, std::size_t N>
    static void loadTableImages(Widget* widget, const Slot (&slots)[N],
                                const csb::CsbResourceData* const (&resources)[N], bool frameFallback, const char* what)
    {
        for (std::size_t i = 0; i < N; ++i) {
            std::string path;
            const int type = locateResource(resources[i], frameFallback, what, &path);
            const Slot& slot = slots[i];
            if (type >= 0) {
                (widget->*slot.load)(path, textureTypeOf(type));
            }
        }
    }
    // images[i] from the last child element of `objectData` named
    // childNames[i] (left as it is when there is none), each sheet listed
    // with `builder` in the order of the children.
    static void readXmlImages(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                              const char* const* childNames, XmlResource* images, std::size_t count,
                              const std::function<int(const std::string&)>& retype);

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
