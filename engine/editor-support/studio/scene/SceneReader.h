#pragma once
// Builds a node tree from a scene file made with the visual editor, in its
// JSON form (".json") or its binary document form (".csb"). Each game object
// becomes a plain node carrying the components its entries name (render
// content, sounds, attributes, controllers), created by class name through
// the object factory; each component reads its own settings from its entry.
// The scene's trigger list goes to the trigger manager.
//
// Scene files are outside input: sizes and nesting are bounded, positional
// fields of the document form are checked before they are read, file names
// go through the safe-name check, and a file that does not hold together
// gives null with one log line. The reader keeps the last scene it built
// (retained) for getNodeByTag until the next load or destroyInstance.
// Main thread only.

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
class Component;
class Node;
class Ref;
} // namespace e2d

namespace studio {

class BinDocLoader;
class ComRender;
struct stExpBinNode;

class SceneReader {
public:
    enum AttachComponentType {
        // A game object with render content is an empty node; the content
        // becomes its child through its render component.
        ATTACH_EMPTY_NODE = 0,
        // The render content itself is the game object's node.
        ATTACH_RENDER_NODE = 1,
    };

    // Called for every component entry read: the component (null when none
    // was made) and, in the document form, the entry's ComponentSource
    // (valid during the call only).
    using TargetCallback = std::function<void(e2d::Ref*, void*)>;

    static constexpr std::size_t kMaxFileSize = 16u << 20;
    static constexpr int kMaxDepth = 128;

    static SceneReader* getInstance();
    // Also drops the JSON getters and the trigger manager and ends the
    // simple audio engine.
    static void destroyInstance();
    static const char* sceneReaderVersion();

    // The scene's root (autoreleased), or null. The attach type holds for
    // this load only.
    e2d::Node* createNodeWithSceneFile(const std::string& fileName,
                                       AttachComponentType attachComponent = ATTACH_EMPTY_NODE);
    void setTarget(const TargetCallback& selector);
    // The first node of the last scene with the tag, depth first in child order.
    e2d::Node* getNodeByTag(int tag);
    AttachComponentType getAttachComponentType() const { return _attachComponentType; }

    virtual ~SceneReader();

private:
    struct Components {
        std::vector<e2d::Component*> attach;
        ComRender* render = nullptr;
    };

    SceneReader();

    void setCurrentRoot(e2d::Node* root);
    e2d::Node* nodeFromJsonFile(const std::string& fileName, AttachComponentType attachType);
    e2d::Node* nodeFromDocumentFile(const std::string& fileName, AttachComponentType attachType);

    e2d::Node* createObject(const rapidjson::Value& object, e2d::Node* parent, AttachComponentType attachType,
                            int depth);
    void jsonComponents(const rapidjson::Value& object, Components* out);
    void setPropertyFromJson(const rapidjson::Value& object, e2d::Node* node);

    e2d::Node* createObject(BinDocLoader* document, stExpBinNode* object, e2d::Node* parent,
                            AttachComponentType attachType, int depth);
    void documentComponents(BinDocLoader* document, stExpBinNode* list, Components* out);
    void setPropertyFromDocument(BinDocLoader* document, stExpBinNode* object, e2d::Node* node);

    static e2d::Node* childNodeFor(Components* components, AttachComponentType attachType);
    static void attachComponents(e2d::Node* node, const Components& components);
    static e2d::Node* nodeByTag(e2d::Node* parent, int tag, int depth);

    TargetCallback _fnSelector;
    e2d::Node* _node = nullptr;
    AttachComponentType _attachComponentType = ATTACH_EMPTY_NODE;
};

} // namespace studio
