#pragma once
// Turns a layout made with the visual editor into a tree of engine nodes,
// from its binary form (.csb) or its older JSON form (.json, .ExportJson).
// In a .csb file each record names a class; the reader
// registered with the object factory under that class name plus "Reader"
// verifies its options table and makes the node. Nested layouts ("project
// nodes") are loaded with their own timeline, running and paused at frame 0;
// a nested layout that names a file already being loaded is refused. Widget
// callbacks bind to the nearest enclosing node that supplies them
// (WidgetCallBackHandlerProtocol); a handler serves its own subtree only. The root's timeline is made on request
// (createTimeline), never attached by createNode.
//
// JSON layouts are walked through a table of loaders keyed by class name:
// plain nodes, nested layouts ("SubGraph"), sprites, particle systems, tiled
// maps and the widgets, which their widget readers fill from the record's
// options. Names from the file (textures, sprites, nested files) must be
// safe relative names; the file's folder is put in front of texture and
// sprite names.
//
// Failures give null (a record that fails is left out of its parent with its
// subtree) and one log line; nothing throws. Main thread only.

#include "base/Vector.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace flatbuffers {
class Verifier;
}

namespace studio {
namespace timeline {
class ActionTimeline;
}
} // namespace studio

namespace e2d {

class Component;
class Data;
class Node;
class Ref;

namespace ui {
class Widget;
}

class CSLoader {
public:
    // Called with each child just attached, in document order (never the
    // root).
    using ccNodeLoadCallback = std::function<void(Ref*)>;

    // Nested layouts deeper than this are refused.
    static constexpr int kMaxNesting = 16;
    // Nodes one .csb load may build, nested layout files included: each
    // file is bounded by its bytes, but files may name each other many
    // times over. A load past it gives null with one log line.
    static constexpr int kMaxLoadNodes = 16384;
    // JSON layouts: node records nested deeper than this, and texts longer
    // than this, are refused.
    static constexpr int kMaxJsonDepth = 128;
    static constexpr std::size_t kMaxJsonSize = 16u << 20;

    static CSLoader* getInstance();
    // Also destroys the timeline cache.
    static void destroyInstance();

    // Installs the JSON loaders; a class name that already has one keeps it.
    void init();

    // By suffix (exact case): "csb", or "json"/"ExportJson" through
    // createNodeFromJson; any other suffix gives null.
    static Node* createNode(const std::string& filename);
    // The callback overloads read .csb only.
    static Node* createNode(const std::string& filename, const ccNodeLoadCallback& callback);
    // A whole .csb file in memory.
    static Node* createNode(const Data& data);
    static Node* createNode(const Data& data, const ccNodeLoadCallback& callback);
    // As createNode, then the root takes the visible size and lays out its
    // children.
    static Node* createNodeWithVisibleSize(const std::string& filename);
    static Node* createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback);

    // By suffix: "csb", or "json"/"ExportJson" through the timeline cache;
    // null otherwise. A clone of the cached prototype.
    static studio::timeline::ActionTimeline* createTimeline(const std::string& filename);
    static studio::timeline::ActionTimeline* createTimeline(const Data& data, const std::string& filename);

    Node* createNodeWithFlatBuffersFile(const std::string& filename);
    Node* createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback);

    // An editor XML layout shown straight from its file: converted in memory
    // (studio::CsbSerializer, in simulator mode) and built as a .csb layout,
    // with these differences: nested layouts name editor layouts and get
    // their timeline converted the same way, custom class names are not
    // read, and widget callbacks bind to the layout's root node.
    Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);

    // JSON layouts. createNodeFromJson records the file's folder (with its
    // trailing "/") as the JSON path when recordJsonPath is on, else clears
    // it, then loads the file; loadNodeWithFile also caches the file's
    // timeline (not attached); loadNodeWithContent builds the tree from JSON
    // text. Null, with one log line, for a file that cannot be read, text
    // that is not a JSON object, or a tree without a root node.
    Node* createNodeFromJson(const std::string& filename);
    Node* loadNodeWithFile(const std::string& fileName);
    Node* loadNodeWithContent(const std::string& content);

    void setRecordJsonPath(bool record) { _recordJsonPath = record; }
    bool isRecordJsonPath() const { return _recordJsonPath; }
    void setJsonPath(const std::string& jsonPath) { _jsonPath = jsonPath; }
    std::string getJsonPath() const { return _jsonPath; }

    // The class names the JSON road reads as widgets ("Panel", "Button",
    // "Label", ...).
    static bool isWidgetClassName(const std::string& className);
    // True when the object factory makes a widget under this name.
    static bool isCustomWidgetClassName(const std::string& className);
    // The reader name of a widget by its class: list and page views before
    // scroll views and layouts; "WidgetReader" for any other widget, "" for
    // null.
    static std::string widgetReaderName(const ui::Widget* widget);

    // Binds the named callback of `sender` from `handler` (which must supply
    // callbacks) for type "Click", "Touch" or "Event"; false when nothing
    // was bound.
    bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                      Node* handler);

    // The layout's class names as the readers are registered ("Panel" is read
    // by "LayoutReader").
    static std::string toWidgetClassName(const std::string& className);

private:
    CSLoader();
    ~CSLoader();
    CSLoader(const CSLoader&) = delete;
    CSLoader& operator=(const CSLoader&) = delete;

    Node* nodeWithFlatBuffers(const unsigned char* bytes, std::size_t size, const ccNodeLoadCallback& callback,
                              const std::string& what);
    Node* createNodeFromTree(const void* tree, const ccNodeLoadCallback& callback, flatbuffers::Verifier& verifier,
                             const std::string& what);
    Node* createProjectNode(const void* options, flatbuffers::Verifier& verifier, const ccNodeLoadCallback& callback,
                            const std::string& what);
    void attachChildren(Node* node, const void* tree, const ccNodeLoadCallback& callback,
                        flatbuffers::Verifier& verifier, const std::string& what);
    void popCallbackHandler();
    // The full path of a file about to be loaded, or "" (with a log line)
    // when it is already being loaded or nesting is too deep.
    std::string enterFile(const std::string& filename);

    using JsonNodeLoader = std::function<Node*(const rapidjson::Value&)>;
    using JsonComponentLoader = std::function<Component*(const rapidjson::Value&)>;

    Node* loadJsonNode(const rapidjson::Value& record, int depth);
    Component* loadJsonComponent(const rapidjson::Value& component);
    void attachJsonChild(Node* parent, Node* child);
    void applyJsonNodeProperties(Node* node, const rapidjson::Value& options);
    Node* loadJsonPlainNode(const rapidjson::Value& options);
    Node* loadJsonSubGraph(const rapidjson::Value& options);
    Node* loadJsonSprite(const rapidjson::Value& options);
    Node* loadJsonParticle(const rapidjson::Value& options);
    Node* loadJsonTiledMap(const rapidjson::Value& options);
    Node* loadJsonWidget(const rapidjson::Value& options);
    Component* loadJsonComAudio(const rapidjson::Value& component);

    Node* _rootNode = nullptr;         // the current callback handler; not retained apart
    Vector<Node*> _callbackHandlers;   // handler nodes met during a load; the last is _rootNode
    std::vector<std::string> _loading; // full paths of the files being loaded, outermost first
    bool _simulatorRoad = false;       // building a converted editor layout
    int _flatBuffersDepth = 0;         // nested .csb walks under way
    int _loadNodes = 0;                // nodes built by the outermost .csb load
    bool _loadRefused = false;         // that load passed kMaxLoadNodes

    std::unordered_map<std::string, JsonNodeLoader> _jsonLoaders;
    std::unordered_map<std::string, JsonComponentLoader> _jsonComponentLoaders;
    bool _recordJsonPath = true;
    std::string _jsonPath;      // folder of the JSON file being loaded, "" or ending in "/"
    std::string _editorVersion; // its "e2dVersion"
};

} // namespace e2d
