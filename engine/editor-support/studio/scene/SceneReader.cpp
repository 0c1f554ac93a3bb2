/*
 * Loads a scene file and builds its node tree by walking the game objects recursively, with one
 * set of functions for JSON and a parallel set for the binary document. For each object the
 * components are read first, because a render component may supply the node itself; then the node
 * is added to its parent, gets its properties and its components, and the walk goes on to its
 * children. Components come from the object factory by a name mapped from the file's class name.
 * The finished root is kept for tag lookups, and the trigger data is parsed last.
 */
#include "editor-support/studio/scene/SceneReader.h"

#include "2d/core/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "base/Utils.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/scene/ComAttribute.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/scene/ComRender.h"
#include "editor-support/studio/scene/ComponentSource.h"
#include "platform/FileUtils.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace studio {

namespace {

SceneReader* readerInstance = nullptr;

// The kind a document's root record must have; nodeFromDocumentFile refuses the file otherwise.
constexpr int kKindObject = 3;

// Positions among the children of a document object.
constexpr int kRootObjectsPosition = 11;
// The root keeps its lists at other positions than nested objects do: components at 15 against 13,
// child objects at 11 against 12. Using the nested positions on the root would read unrelated
// fields.
constexpr int kRootComponentsPosition = 15;
constexpr int kClassNamePosition = 1;
constexpr int kObjectsPosition = 12;
constexpr int kComponentsPosition = 13;

// The factory name of a component class named in a scene file; empty for
// a class no component serves.
std::string factoryNameOf(const std::string& className)
{
    // Five content classes share one component, which reads the class name again from its entry to
    // decide what content to make.
    if (className == "CCSprite" || className == "CCTMXTiledMap" || className == "CCParticleSystemQuad" ||
        className == "CCArmature" || className == "GUIComponent") {
        return "ComRender";
    }
    if (className == "CCComAudio" || className == "CCBackgroundAudio") {
        return "ComAudio";
    }
    if (className == "CCComController") {
        return "ComController";
    }
    if (className == "CCComAttribute") {
        return "ComAttribute";
    }
    if (className == "CCScene") {
        return "Scene";
    }
    return std::string();
}

e2d::Component* componentOf(const std::string& className)
{
    const std::string factoryName = factoryNameOf(className);
    if (factoryName.empty()) {
        return nullptr;
    }
    // The cast also gives null for an object that is not a component, so callers need only one
    // null check for an unknown class, a failed creation and a wrong type.
    return dynamic_cast<e2d::Component*>(e2d::ObjectFactory::getInstance()->createObject(factoryName));
}

// Child `position` of a document node, or null when it has fewer children.
stExpBinNode* sceneChildAt(BinDocLoader* document, stExpBinNode* node, int position)
{
    // A null node is accepted, so the result of one lookup can be passed straight to the next.
    if (!node || position < 0 || position >= node->getChildCount(document)) {
        return nullptr;
    }
    return node->getChildren(document) + position;
}

// The full path of a scene file that exists and is at most `maxSize` bytes;
// empty, with a log line, otherwise.
std::string sceneFilePath(const std::string& fileName, std::size_t maxSize)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(fileName);
    if (fullPath.empty()) {
        e2d::log("scene '%s': cannot be found", fileName.c_str());
        return {};
    }
    // The size is checked before the file is read, so an oversized file never gets loaded into
    // memory. The limit itself is allowed: with kMaxFileSize, 16777216 bytes pass and 16777217 are
    // refused.
    if (files->getFileSize(fullPath) > static_cast<std::int64_t>(maxSize)) {
        e2d::log("scene '%s': larger than %zu bytes; refused", fileName.c_str(), maxSize);
        return {};
    }
    return fullPath;
}

bool sceneKeyIs(BinDocLoader* document, stExpBinNode* node, const char* key)
{
    // Confirms that a record found by position really is the expected field; a null node counts as
    // no match.
    return node && std::strcmp(node->getName(document), key) == 0;
}

} // namespace

SceneReader* SceneReader::getInstance()
{
    // Made on first use. The allocation does not throw, so the result is null when memory runs
    // out, and a later call tries again.
    if (!readerInstance) {
        readerInstance = new (std::nothrow) SceneReader();
    }
    return readerInstance;
}

void SceneReader::destroyInstance()
{
    // The helpers go before the reader, whose destructor then releases the retained root.
    // Resetting the pointer lets the next getInstance build a new reader, which starts without a
    // target callback.
    JsonValueHelper::destroyInstance();
    TriggerMng::destroyInstance();
    SimpleSound::SimpleAudioEngine::end();
    delete readerInstance;
    readerInstance = nullptr;
}

const char* SceneReader::sceneReaderVersion()
{
    return "1.0.0.0";
}

SceneReader::SceneReader()
{
    // The component classes this library holds (each also registers itself
    // when its object file is linked). A name registered before keeps its
    // first entry.
    e2d::ObjectFactory* factory = e2d::ObjectFactory::getInstance();
    const std::pair<const char*, e2d::ObjectFactory::CreatorFunction> components[] = {
        {"ComAttribute", &ComAttribute::createInstance},
        {"ComRender", &ComRender::createInstance},
        {"ComAudio", &ComAudio::createInstance},
        {"ComController", &ComController::createInstance},
    };
    for (const auto& component : components) {
        if (!factory->isRegistered(component.first)) {
            factory->registerType(e2d::ObjectFactory::TInfo(component.first, component.second));
        }
    }
}

SceneReader::~SceneReader()
{
    // Gives up the reference held on the last scene's root.
    setCurrentRoot(nullptr);
}

void SceneReader::setCurrentRoot(e2d::Node* root)
{
    // The one place where _node changes, so that the reference count stays in step with the
    // pointer; null drops the current scene.
    e2d::assignRetained(_node, root);
}

void SceneReader::setTarget(const TargetCallback& selector)
{
    // Replaces the earlier callback; an empty function turns the notifications off.
    _fnSelector = selector;
}

e2d::Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attachComponent)
{
    const std::string extension = e2d::FileUtils::getInstance()->getFileExtension(fileName);
    if (extension == ".json") {
        // The old scene is let go before loading, so after a failed load getNodeByTag finds
        // nothing. A file with another extension returns before this point and leaves the old
        // scene in place.
        setCurrentRoot(nullptr);
        return nodeFromJsonFile(fileName, attachComponent);
    }
    if (extension == ".csb") {
        setCurrentRoot(nullptr);
        return nodeFromDocumentFile(fileName, attachComponent);
    }
    e2d::log("read file [%s] error!\n", fileName.c_str());
    return nullptr;
}

e2d::Node* SceneReader::nodeFromJsonFile(const std::string& fileName, AttachComponentType attachType)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string fullPath = sceneFilePath(fileName, SceneReader::kMaxFileSize);
    if (fullPath.empty())
        return nullptr;
    const std::string content = files->getStringFromFile(fullPath);
    rapidjson::Document document;
    // parseJsonText returns null on success and the reason for the refusal otherwise, which goes
    // into the log line.
    const char* refusal = parseJsonText(document, content.c_str(), content.size());
    if (refusal || !document.IsObject()) {
        e2d::log("scene '%s': %s; refused", fileName.c_str(), refusal ? refusal : "not a JSON object");
        return nullptr;
    }
    // Without a parent, createObject makes the root itself at depth 0. The reader takes hold of
    // the tree only once it is complete, so getNodeByTag finds nothing during the component
    // callbacks of a JSON load.
    e2d::Node* root = createObject(document, nullptr, attachType, 0);
    setCurrentRoot(root);
    if (TriggerMng* triggers = TriggerMng::getInstance()) {
        triggers->parse(document);
    }
    return root;
}

e2d::Node* SceneReader::nodeFromDocumentFile(const std::string& fileName, AttachComponentType attachType)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string fullPath = sceneFilePath(fileName, SceneReader::kMaxFileSize);
    if (fullPath.empty())
        return nullptr;
    const e2d::Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0) {
        e2d::log("scene '%s': empty or unreadable", fileName.c_str());
        return nullptr;
    }
    // Lives on the stack for this load only. Record pointers taken from it, including those in a
    // ComponentSource, must not be kept after the return.
    BinDocLoader document;
    if (!document.readDocument(data.getBytes(), static_cast<std::size_t>(data.getSize()))) {
        return nullptr;
    }
    stExpBinNode* rootObject = document.getRootNode();
    if (!rootObject || rootObject->getKind(&document) != kKindObject || rootObject->getChildCount(&document) <= 0) {
        e2d::log("scene '%s': the document's root is not an object with members; refused", fileName.c_str());
        return nullptr;
    }
    e2d::Node* root = e2d::Node::create();
    if (!root) {
        return nullptr;
    }
    // Set before the tree is filled, unlike in the JSON form, so getNodeByTag can already find the
    // nodes added so far while components are being read.
    setCurrentRoot(root);

    Components components;
    // Components are read only when the record at this position also carries the expected key;
    // otherwise the root simply gets none.
    stExpBinNode* list = sceneChildAt(&document, rootObject, kRootComponentsPosition);
    if (sceneKeyIs(&document, list, "components")) {
        documentComponents(&document, list, &components);
    }
    // The root shows no render content of its own.
    components.render = nullptr;
    setPropertyFromDocument(&document, rootObject, root);
    attachComponents(root, components);

    // The root is depth 0, so its objects start at 1. The list's key is not checked; createObject
    // skips any entry that lacks the expected class field.
    if (stExpBinNode* objects = sceneChildAt(&document, rootObject, kRootObjectsPosition)) {
        const int count = objects->getChildCount(&document);
        stExpBinNode* children = objects->getChildren(&document);
        for (int i = 0; i < count; ++i) {
            createObject(&document, children + i, root, attachType, 1);
        }
    }
    if (TriggerMng* triggers = TriggerMng::getInstance()) {
        // The trigger manager gets all of the root's fields and their count, not just one list.
        triggers->parse(&document, rootObject->getChildren(&document), rootObject->getChildCount(&document));
    }
    return root;
}

e2d::Node* SceneReader::createObject(const rapidjson::Value& object, e2d::Node* parent, AttachComponentType attachType,
                                     int depth)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const char* className = json->getString(object, "classname");
    // The class is tested before anything is created, so a refused object leaves nothing in the
    // tree. Returning null does not stop the caller, which goes on with the next sibling.
    if (!className || std::strcmp(className, "CCNode") != 0) {
        e2d::log("scene: a game object of class '%s' is skipped with its children", className ? className : "");
        return nullptr;
    }
    // Bounds the recursion on nested input: with kMaxDepth at 128, depths 0 to 127 are built and
    // an object at depth 128 is dropped with its children.
    if (depth >= kMaxDepth) {
        e2d::log("scene: game objects nested more than %d deep; the subtree is left out", kMaxDepth);
        return nullptr;
    }
    // Only the root is created here. A child's node has to wait for its components, since the
    // render content may become the node.
    e2d::Node* node = parent ? nullptr : e2d::Node::create();
    if (!parent && !node) {
        return nullptr;
    }
    Components components;
    jsonComponents(object, &components);
    // For the root, childNodeFor is not called and components.render is not looked at again, so
    // render content named on the root is not shown.
    if (parent) {
        node = childNodeFor(&components, attachType);
        if (!node) {
            return nullptr;
        }
        parent->addChild(node);
    }
    setPropertyFromJson(object, node);
    attachComponents(node, components);

    // A null entry ends the loop, so the children after it are not read.
    const int children = json->getArraySize(object, "gameobjects", 0);
    for (int i = 0; i < children; ++i) {
        const rapidjson::Value& child = json->getObjectAt(object, "gameobjects", i);
        if (child.IsNull()) {
            break;
        }
        createObject(child, node, attachType, depth + 1);
    }

    // The canvas size is optional and read as whole numbers; without it the node keeps the content
    // size it has.
    const rapidjson::Value& canvas = json->getMember(object, "CanvasSize");
    if (!canvas.IsNull()) {
        node->setContentSize(e2d::Size(static_cast<float>(json->getInt(canvas, "_width", 0)),
                                       static_cast<float>(json->getInt(canvas, "_height", 0))));
    }
    return node;
}

void SceneReader::jsonComponents(const rapidjson::Value& object, Components* out)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const int count = json->getArraySize(object, "components", 0);
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& entry = json->getObjectAt(object, "components", i);
        if (entry.IsNull()) {
            break;
        }
        const char* className = json->getString(entry, "classname");
        e2d::Component* component = className ? componentOf(className) : nullptr;
        if (component) {
            // The source points at the entry without copying it, so a component must take what it
            // needs during serialize.
            ComponentSource source;
            source.json = &entry;
            if (component->serialize(&source)) {
                // The render component is kept apart from the rest because childNodeFor decides
                // whether it is attached or only gives up its content. There is one slot, so with
                // several render entries the last one read is used.
                if (auto* render = dynamic_cast<ComRender*>(component)) {
                    out->render = render;
                } else {
                    out->attach.push_back(component);
                }
            } else {
                e2d::log("scene: a component of class '%s' does not read; left out", className);
            }
        } else {
            e2d::log("scene: no component for class '%s'; left out", className ? className : "");
        }
        if (_fnSelector) {
            _fnSelector(component, nullptr);
        }
    }
}

// Missing keys are set to defaults: position 0, visible, tag -1, z order 0, scale 1, rotation 0
// and an empty name. When the node is render content, these replace the values it came with,
// unlike in the document form.
void SceneReader::setPropertyFromJson(const rapidjson::Value& object, e2d::Node* node)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    node->setPosition(e2d::Vec2(json->getFloat(object, "x", 0.0f), json->getFloat(object, "y", 0.0f)));
    node->setVisible(json->getInt(object, "visible", 1) != 0);
    node->setTag(json->getInt(object, "objecttag", -1));
    node->setLocalZOrder(json->getInt(object, "zorder", 0));
    node->setScaleX(json->getFloat(object, "scalex", 1.0f));
    node->setScaleY(json->getFloat(object, "scaley", 1.0f));
    node->setRotation(json->getFloat(object, "rotation", 0.0f));
    const char* name = json->getString(object, "name");
    node->setName(name ? name : "");
}

e2d::Node* SceneReader::createObject(BinDocLoader* document, stExpBinNode* object, e2d::Node* parent,
                                     AttachComponentType attachType, int depth)
{
    stExpBinNode* classField = sceneChildAt(document, object, kClassNamePosition);
    // The class is read by position alone; a record with fewer than two children has no class
    // field and is skipped as class ''.
    if (!classField || std::strcmp(classField->getValue(document), "CCNode") != 0) {
        e2d::log("scene: a game object of class '%s' is skipped with its children",
                 classField ? classField->getValue(document) : "");
        return nullptr;
    }
    if (depth >= kMaxDepth) {
        e2d::log("scene: game objects nested more than %d deep; the subtree is left out", kMaxDepth);
        return nullptr;
    }
    Components components;
    // The key is checked as well as the position, so a different field at position 13 is not read
    // as a component list.
    stExpBinNode* list = sceneChildAt(document, object, kComponentsPosition);
    if (sceneKeyIs(document, list, "components")) {
        documentComponents(document, list, &components);
    }
    e2d::Node* node = childNodeFor(&components, attachType);
    if (!node) {
        return nullptr;
    }
    // Needs a parent: this overload is only called for objects below the root, which
    // nodeFromDocumentFile makes itself.
    parent->addChild(node);
    setPropertyFromDocument(document, object, node);
    attachComponents(node, components);

    // An object without a record at this position is a leaf. Each nested call gets depth + 1,
    // which is what the kMaxDepth test counts.
    if (stExpBinNode* objects = sceneChildAt(document, object, kObjectsPosition)) {
        const int count = objects->getChildCount(document);
        stExpBinNode* children = objects->getChildren(document);
        for (int i = 0; i < count; ++i) {
            createObject(document, children + i, node, attachType, depth + 1);
        }
    }
    return node;
}

void SceneReader::documentComponents(BinDocLoader* document, stExpBinNode* list, Components* out)
{
    const int count = list->getChildCount(document);
    stExpBinNode* entries = list->getChildren(document);
    for (int i = 0; i < count; ++i) {
        stExpBinNode* entry = entries + i;
        const int fieldCount = entry->getChildCount(document);
        // An entry without fields is passed over silently, with neither a log line nor a callback.
        if (fieldCount <= 0) {
            continue;
        }
        ComponentSource source;
        source.fields = entry->getChildren(document);
        source.document = document;
        source.fieldCount = fieldCount;
        std::string className;
        stExpBinNode* classField = sceneChildAt(document, entry, kClassNamePosition);
        // If the second field has another key, className stays empty and the entry is handled like
        // one of an unknown class.
        if (sceneKeyIs(document, classField, "classname")) {
            className = classField->getValue(document);
        }
        e2d::Component* component = className.empty() ? nullptr : componentOf(className);
        if (component && component->serialize(&source)) {
            if (auto* render = dynamic_cast<ComRender*>(component)) {
                out->render = render;
            } else {
                out->attach.push_back(component);
            }
        } else {
            e2d::log("scene: no component for an entry of class '%s'; left out", className.c_str());
            // Clears a component that was made but did not read, so the callback gets null for it
            // as well.
            component = nullptr;
        }
        if (_fnSelector) {
            _fnSelector(component, &source);
        }
    }
}

// Fields are matched by key, so their order does not matter and a repeated key takes its last
// value. A key that is missing leaves the node's value alone, so render content used as the node
// keeps its own scale or position there.
void SceneReader::setPropertyFromDocument(BinDocLoader* document, stExpBinNode* object, e2d::Node* node)
{
    const int count = object->getChildCount(document);
    stExpBinNode* fields = object->getChildren(document);
    for (int i = 0; i < count; ++i) {
        const std::string key = fields[i].getName(document);
        const char* value = fields[i].getValue(document);
        if (key == "x") {
            node->setPositionX(static_cast<float>(e2d::utils::atof(value)));
        } else if (key == "y") {
            node->setPositionY(static_cast<float>(e2d::utils::atof(value)));
        } else if (key == "visible") {
            node->setVisible(std::atoi(value) != 0);
        } else if (key == "objecttag") {
            node->setTag(std::atoi(value));
        } else if (key == "zorder") {
            node->setLocalZOrder(std::atoi(value));
        } else if (key == "scalex") {
            node->setScaleX(static_cast<float>(e2d::utils::atof(value)));
        } else if (key == "scaley") {
            node->setScaleY(static_cast<float>(std::atof(value)));
        } else if (key == "rotation") {
            node->setRotation(static_cast<float>(e2d::utils::atof(value)));
        } else if (key == "name") {
            node->setName(value);
        }
    }
}

e2d::Node* SceneReader::childNodeFor(Components* components, AttachComponentType attachType)
{
    // Attached by its render node, a game object is that node; otherwise a
    // plain node that carries the render component with the others.
    if (components->render && attachType == ATTACH_RENDER_NODE) {
        e2d::Node* node = components->render->getNode();
        // setNode(nullptr) drops the component's reference, which may be the last one. The extra
        // retain keeps the node alive across that call, and autorelease hands it over until the
        // caller adds it to a parent.
        node->retain();
        components->render->setNode(nullptr);
        node->autorelease();
        return node;
    }
    e2d::Node* node = e2d::Node::create();
    // The render component joins the list after the others and is therefore attached last. This
    // changes `components`, so attachComponents has to run after this function.
    if (node && components->render) {
        components->attach.push_back(components->render);
    }
    return node;
}

void SceneReader::attachComponents(e2d::Node* node, const Components& components)
{
    for (e2d::Component* component : components.attach) {
        node->addComponent(component);
    }
}

e2d::Node* SceneReader::getNodeByTag(int tag)
{
    if (!_node) {
        return nullptr;
    }
    // nodeByTag looks only at the nodes below its argument, so the root is tested here.
    if (_node->getTag() == tag) {
        return _node;
    }
    return nodeByTag(_node, tag, 0);
}

e2d::Node* SceneReader::nodeByTag(e2d::Node* parent, int tag, int depth)
{
    // Keeps the recursion bounded even where loaded content adds levels of its own. The root's
    // children are searched at depth 0, so nodes up to 129 levels below the root are reached.
    if (depth > kMaxDepth) {
        return nullptr;
    }
    // A child is tested before its own subtree, and that subtree before the next sibling; this
    // order decides which node is returned when several share a tag.
    for (e2d::Node* child : parent->getChildren()) {
        if (child->getTag() == tag) {
            return child;
        }
        if (e2d::Node* found = nodeByTag(child, tag, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace studio
