#pragma once
// Turns a layout made with the visual editor into a tree of engine nodes,
// from its binary form (.csb). Each record names a class; the reader
// registered with the object factory under that class name plus "Reader"
// verifies its options table and makes the node. Nested layouts ("project
// nodes") are loaded with their own timeline, running and paused at frame 0;
// a nested layout that names a file already being loaded is refused. Widget
// callbacks bind to the nearest enclosing node that supplies them
// (WidgetCallBackHandlerProtocol); a handler serves its own subtree only. The root's timeline is made on request
// (createTimeline), never attached by createNode.
//
// Failures give null (a record that fails is left out of its parent with its
// subtree) and one log line; nothing throws. Main thread only.

#include "base/Vector.h"

#include <cstddef>
#include <functional>
#include <string>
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

    static CSLoader* getInstance();
    // Also destroys the timeline cache.
    static void destroyInstance();

    // Nothing to install: only the binary road is read.
    void init() {}

    // "csb" (exact case) is read; any other suffix gives null.
    static Node* createNode(const std::string& filename);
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

    Node* _rootNode = nullptr;         // the current callback handler; not retained apart
    Vector<Node*> _callbackHandlers;   // handler nodes met during a load; the last is _rootNode
    std::vector<std::string> _loading; // full paths of the files being loaded, outermost first
};

} // namespace e2d
