/*
 * Builds node trees from layout files or buffers, and picks the timeline loader for a file by its
 * suffix. A binary layout passes from the public calls to nodeWithFlatBuffers, which opens the
 * buffer and starts a recursive walk: createNodeFromTree makes one record's node through a reader,
 * then attachChildren does the same for its children. A nested layout re-enters this path through
 * createProjectNode. The stack of open files, the node count, the refusal flag and the current
 * callback handler are shared by these nested loads, so whatever a step pushes or replaces must be
 * put back before it returns.
 */
#include "editor-support/studio/CSLoader.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/WidgetCallBackHandlerProtocol.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/csb/CsbSerializer.h"
#include "editor-support/studio/reader/ArmatureNodeReader.h"
#include "editor-support/studio/reader/ButtonReader.h"
#include "editor-support/studio/reader/CheckBoxReader.h"
#include "editor-support/studio/reader/ComAudioReader.h"
#include "editor-support/studio/reader/GameMapReader.h"
#include "editor-support/studio/reader/ImageViewReader.h"
#include "editor-support/studio/reader/LayoutReader.h"
#include "editor-support/studio/reader/ListViewReader.h"
#include "editor-support/studio/reader/LoadingBarReader.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"
#include "editor-support/studio/reader/PageViewReader.h"
#include "editor-support/studio/reader/ParticleReader.h"
#include "editor-support/studio/reader/ProjectNodeReader.h"
#include "editor-support/studio/reader/ScrollViewReader.h"
#include "editor-support/studio/reader/SingleNodeReader.h"
#include "editor-support/studio/reader/SliderReader.h"
#include "editor-support/studio/reader/SpriteReader.h"
#include "editor-support/studio/reader/TextAtlasReader.h"
#include "editor-support/studio/reader/TextBMFontReader.h"
#include "editor-support/studio/reader/TextFieldReader.h"
#include "editor-support/studio/reader/TextReader.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/PlayableFrame.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/core/Helper.h"
#include "ui/core/Widget.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"

#include <algorithm>
#include <new>
#include <vector>

namespace e2d {

namespace {

CSLoader* loaderInstance = nullptr;

// Gives "csb" for "ui/main.csb". A name without a dot comes back whole, and the callers compare
// with exact case, so "main.CSB" matches none of their suffixes.
std::string suffixOf(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

// The class passes tree records around as void pointers; this restores their type.
const studio::csb::CsbNodeTree* treeOf(const void* tree)
{
    return static_cast<const studio::csb::CsbNodeTree*>(tree);
}

} // namespace

CSLoader* CSLoader::getInstance()
{
    if (!loaderInstance) {
        loaderInstance = new (std::nothrow) CSLoader();
        if (loaderInstance) {
            loaderInstance->init();
        }
    }
    return loaderInstance;
}

// The loader goes first, then the timeline cache. A later getInstance makes a new loader, whose
// constructor finds the reader names already taken if the factory still holds them.
void CSLoader::destroyInstance()
{
    delete loaderInstance;
    loaderInstance = nullptr;
    studio::timeline::ActionTimelineCache::destroyInstance();
}

CSLoader::CSLoader()
{
    // The readers this library holds (each also registers itself when its
    // object file is linked). A name registered before keeps its first
    // entry.
    ObjectFactory* factory = ObjectFactory::getInstance();
    // Each name is a class name as toWidgetClassName returns it, with "Reader" appended, because
    // createNodeFromTree builds its lookup key that way. Nested layouts and audio records have no
    // entry here: their readers are fetched directly.
    const std::pair<const char*, ObjectFactory::CreatorFunction> readers[] = {
        {"NodeReader", &studio::NodeReader::createInstance},
        {"SingleNodeReader", &studio::SingleNodeReader::createInstance},
        {"SpriteReader", &studio::SpriteReader::createInstance},
        {"ParticleReader", &studio::ParticleReader::createInstance},
        {"GameMapReader", &studio::GameMapReader::createInstance},
        {"WidgetReader", &studio::WidgetReader::createInstance},
        {"ButtonReader", &studio::ButtonReader::createInstance},
        {"CheckBoxReader", &studio::CheckBoxReader::createInstance},
        {"ImageViewReader", &studio::ImageViewReader::createInstance},
        {"LoadingBarReader", &studio::LoadingBarReader::createInstance},
        {"SliderReader", &studio::SliderReader::createInstance},
        {"LayoutReader", &studio::LayoutReader::createInstance},
        {"ScrollViewReader", &studio::ScrollViewReader::createInstance},
        {"PageViewReader", &studio::PageViewReader::createInstance},
        {"ListViewReader", &studio::ListViewReader::createInstance},
        {"TextBMFontReader", &studio::TextBMFontReader::createInstance},
        {"TextReader", &studio::TextReader::createInstance},
        {"TextFieldReader", &studio::TextFieldReader::createInstance},
        {"TextAtlasReader", &studio::TextAtlasReader::createInstance},
        {"ArmatureNodeReader", &studio::ArmatureNodeReader::createInstance},
    };
    for (const auto& reader : readers) {
        if (!factory->isRegistered(reader.first)) {
            factory->registerType(ObjectFactory::TInfo(reader.first, reader.second));
        }
    }
}

CSLoader::~CSLoader() = default;

// Maps older widget names to the names the readers are registered under. "Panel" becomes "Layout",
// so its record is read by "LayoutReader"; a name not listed passes through unchanged, which lets
// custom classes find their own readers.
std::string CSLoader::toWidgetClassName(const std::string& className)
{
    if (className == "Panel") {
        return "Layout";
    }
    if (className == "TextArea" || className == "Label") {
        return "Text";
    }
    if (className == "TextButton") {
        return "Button";
    }
    if (className == "LabelAtlas") {
        return "TextAtlas";
    }
    if (className == "LabelBMFont") {
        return "TextBMFont";
    }
    return className;
}

// The suffix alone chooses the reader; the content is not looked at here. An unknown suffix costs
// one log line and gives null.
Node* CSLoader::createNode(const std::string& filename)
{
    const std::string suffix = suffixOf(filename);
    if (suffix == "csb") {
        return getInstance()->createNodeWithFlatBuffersFile(filename);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return getInstance()->createNodeFromJson(filename);
    }
    log("layout '%s': only .csb, .json and .ExportJson layouts are read", filename.c_str());
    return nullptr;
}

Node* CSLoader::createNode(const std::string& filename, const ccNodeLoadCallback& callback)
{
    if (suffixOf(filename) == "csb") {
        return getInstance()->createNodeWithFlatBuffersFile(filename, callback);
    }
    log("layout '%s': only .csb layouts are read with a load callback", filename.c_str());
    return nullptr;
}

Node* CSLoader::createNode(const Data& data)
{
    return createNode(data, nullptr);
}

Node* CSLoader::createNode(const Data& data, const ccNodeLoadCallback& callback)
{
    if (data.getSize() <= 0 || !data.getBytes()) {
        log("layout buffer: empty");
        return nullptr;
    }
    // "buffer" takes the place of a file name in log lines. With no path to record, nothing is put
    // on the stack of open files.
    return getInstance()->nodeWithFlatBuffers(data.getBytes(), static_cast<std::size_t>(data.getSize()), callback,
                                              "buffer");
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename)
{
    return createNodeWithVisibleSize(filename, nullptr);
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback)
{
    // This goes through the callback form even when the callback is empty, so the layout must be a
    // .csb file. The callback has run for the children before the root gets its new size.
    Node* node = createNode(filename, callback);
    if (node) {
        node->setContentSize(Director::getInstance()->getVisibleSize());
        // Runs after the size is set, so that the layout is worked out from the visible size and
        // not from the size stored in the file.
        ui::Helper::doLayout(node);
    }
    return node;
}

studio::timeline::ActionTimeline* CSLoader::createTimeline(const std::string& filename)
{
    const std::string suffix = suffixOf(filename);
    studio::timeline::ActionTimelineCache* cache = studio::timeline::ActionTimelineCache::getInstance();
    if (suffix == "csb") {
        return cache->createActionWithFlatBuffersFile(filename);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return cache->createActionFromJson(filename);
    }
    return nullptr;
}

// The name serves to choose the format by its suffix and is handed to the cache along with the
// bytes; the file itself is not opened here.
studio::timeline::ActionTimeline* CSLoader::createTimeline(const Data& data, const std::string& filename)
{
    const std::string suffix = suffixOf(filename);
    studio::timeline::ActionTimelineCache* cache = studio::timeline::ActionTimelineCache::getInstance();
    if (suffix == "csb") {
        return cache->createActionFromCsbData(data, filename);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        // Missing bytes become an empty text, since a string must not be built from a null
        // pointer.
        const std::string content =
            data.getSize() > 0 && data.getBytes()
                ? std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<std::size_t>(data.getSize()))
                : std::string();
        return cache->createActionFromContent(filename, content);
    }
    return nullptr;
}

Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename)
{
    return createNodeWithFlatBuffersFile(filename, nullptr);
}

// Checks the file, reads it and builds its tree while its path stands on the stack of open files.
// The bytes are held in this scope because the tree is read in place from them.
Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback)
{
    const std::string fullPath = enterFile(filename);
    if (fullPath.empty()) {
        return nullptr;
    }
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.getSize() <= 0 || !data.getBytes()) {
        log("layout '%s': cannot be read", filename.c_str());
        return nullptr;
    }
    // Pushed under its full path so that a nested layout naming this file is recognised, however
    // it spells the name. The matching pop must follow the build on each way out.
    _loading.push_back(fullPath);
    Node* node = nodeWithFlatBuffers(data.getBytes(), static_cast<std::size_t>(data.getSize()), callback, filename);
    _loading.pop_back();
    return node;
}

// Converts an editor layout to a buffer in memory and builds it like a binary one. It differs in
// the simulator flag, which turns off custom class names and handler nodes and makes the outermost
// root the target of callbacks. No load callback is passed on.
Node* CSLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename)
{
    // Checked before the conversion, so a file that contains itself is refused without being
    // converted again.
    const std::string fullPath = enterFile(filename);
    if (fullPath.empty()) {
        return nullptr;
    }
    studio::CsbSerializer* serializer = studio::CsbSerializer::getInstance();
    if (!serializer) {
        return nullptr;
    }
    serializer->setSimulatorMode(true);
    flatbuffers::FlatBufferBuilder* builder = serializer->convertXmlForSimulator(filename);
    if (!builder) {
        return nullptr;
    }
    // The buffer is copied out: a nested layout's conversion replaces the
    // serializer's builder while this tree is still being read.
    const std::vector<unsigned char> bytes(builder->GetBufferPointer(),
                                           builder->GetBufferPointer() + builder->GetSize());
    // Possible here because the bytes were copied; nothing below reads the builder.
    serializer->deleteBuilder();

    // Nested layouts bind to the outermost layout's root; the handler is
    // forgotten when the outermost load ends.
    Node* const outerRoot = _rootNode;
    const bool outerRoad = _simulatorRoad;
    // The former value is put back after the build, so a load started from inside another leaves
    // the outer one in its own mode.
    _simulatorRoad = true;
    _loading.push_back(fullPath);
    Node* node = nodeWithFlatBuffers(bytes.data(), bytes.size(), nullptr, filename);
    _loading.pop_back();
    _simulatorRoad = outerRoad;
    _rootNode = outerRoot;
    return node;
}

// The shared core of the binary loads: opens the buffer, registers its sprite sheets and walks its
// tree. The bytes must stay alive until it returns. It also runs for nested layouts, and tells the
// outermost call by a depth of zero.
Node* CSLoader::nodeWithFlatBuffers(const unsigned char* bytes, std::size_t size, const ccNodeLoadCallback& callback,
                                    const std::string& what)
{
    const studio::csb::CsbRoot* root = studio::CsbFile::layoutRoot(bytes, size, what);
    if (!root) {
        return nullptr;
    }
    if (const auto* textures = root->textures()) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        // Sheets are registered before the walk, so their frames are in the cache when the records
        // are built. A name that isSafeRelativeName rejects is skipped and the layout still loads.
        for (const flatbuffers::String* texture : *textures) {
            const std::string name = texture->str();
            if (isSafeRelativeName(name)) {
                frames->addSpriteFramesWithFile(name);
            }
        }
    }
    // One verifier for the whole walk: every reader checks its options
    // table against the same buffer and the same table budget.
    flatbuffers::Verifier verifier(bytes, size, studio::CsbFile::verifierOptions(size));
    // Reset for the outermost layout alone, so nested layouts draw on the same node count. A file
    // of 10 nodes that nests a file of 20 twice counts 50.
    if (_flatBuffersDepth == 0) {
        _loadNodes = 0;
        _loadRefused = false;
    }
    ++_flatBuffersDepth;
    Node* node = createNodeFromTree(root->nodeTree(), callback, verifier, what);
    --_flatBuffersDepth;
    // A nested call hands back its partial tree, and the outermost call then drops the whole. The
    // depth must already be lowered for this test to recognise the outermost call.
    if (_flatBuffersDepth == 0 && _loadRefused) {
        return nullptr; // autoreleased, with everything built so far
    }
    return node;
}

// Returns the full path of a file that may be loaded now, or an empty string after one log line.
// It does not record the path: the caller pushes it around the build, so a failure in between
// leaves the stack as it was.
std::string CSLoader::enterFile(const std::string& filename)
{
    // A file that cannot be read (not found, a FIFO, a folder, a broken
    // link, too large) is this one line; its reader is never asked.
    const std::string why = FileUtils::getInstance()->refusalOf(filename);
    if (!why.empty()) {
        log("layout '%s': cannot be read: %s", filename.c_str(), why.c_str());
        return std::string();
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    // Compared by full path against the files still being built. A layout used twice side by side
    // is fine, as its first use was popped before the second begins.
    if (std::find(_loading.begin(), _loading.end(), fullPath) != _loading.end()) {
        log("layout '%s': the file contains itself; refused", filename.c_str());
        return std::string();
    }
    if (static_cast<int>(_loading.size()) >= kMaxNesting) {
        log("layout '%s': nested more than %d levels deep; refused", filename.c_str(), kMaxNesting);
        return std::string();
    }
    return fullPath;
}

// Drops the innermost handler and makes the one below it current. With A and B on the stack, B
// goes and widgets bind to A again; with nothing left, no handler is current.
void CSLoader::popCallbackHandler()
{
    if (!_callbackHandlers.empty()) {
        _callbackHandlers.popBack();
    }
    _rootNode = _callbackHandlers.empty() ? nullptr : _callbackHandlers.back();
}

// Makes the node of one record and then, through attachChildren, its whole subtree. Null means the
// record is left out together with its children, which are not visited; the caller goes on with
// the next sibling.
Node* CSLoader::createNodeFromTree(const void* treeData, const ccNodeLoadCallback& callback,
                                   flatbuffers::Verifier& verifier, const std::string& what)
{
    const studio::csb::CsbNodeTree* tree = treeOf(treeData);
    if (!tree) {
        log("layout '%s': a missing node record", what.c_str());
        return nullptr;
    }
    // After a refusal the siblings still waiting in the callers' loops end here, so the walk
    // unwinds quickly and quietly.
    if (_loadRefused) {
        return nullptr;
    }
    if (++_loadNodes > kMaxLoadNodes) {
        log("layout '%s': with its nested layouts more than %d nodes; refused", what.c_str(), kMaxLoadNodes);
        _loadRefused = true;
        return nullptr;
    }
    std::string className = studio::CsbFile::text(tree->classname());
    const std::string customClassName = studio::CsbFile::text(tree->customClassName());
    const studio::csb::CsbNodeOptions* options = tree->options();
    // Typed as a plain table because its real type depends on the class. Its fields must not be
    // read until the matching reader has verified it.
    const flatbuffers::Table* data = options ? reinterpret_cast<const flatbuffers::Table*>(options->data()) : nullptr;

    Node* node = nullptr;
    bool handler = false;
    // These two classes are matched on the stored class name, before a custom class name is
    // considered, so a custom name has no effect on them.
    if (className == "ProjectNode") {
        node = createProjectNode(data, verifier, callback, what);
    } else if (className == "SimpleAudio") {
        // Audio holders: a plain node carrying the sound under the name
        // timeline playable frames look for, with the record's common
        // properties; a plain node when the sound cannot be read.
        node = Node::create();
        studio::ComAudioReader* audioReader = studio::ComAudioReader::getInstance();
        if (node && audioReader && data && audioReader->verifyOptionsTable(verifier, data)) {
            if (studio::ComAudio* audio = audioReader->createComponentFromTable(data)) {
                audio->setName(studio::timeline::PlayableFrame::PLAYABLE_EXTENTION);
                node->addComponent(audio);
                audioReader->applyOptionsTable(node, data);
            }
        } else if (node) {
            log("layout '%s': the options of a 'SimpleAudio' record do not check; a plain node stands in",
                what.c_str());
        }
    } else {
        // A custom class replaces the stored one: "HeroPanel" is looked up as "HeroPanelReader",
        // which the program must have registered. Editor layouts keep the stored class.
        if (!customClassName.empty() && !_simulatorRoad) {
            className = customClassName;
        }
        const std::string readerName = toWidgetClassName(className) + "Reader";
        // The cast gives null both when the factory made nothing and when it made an object that
        // is not a node reader, so one test covers both.
        auto* reader =
            dynamic_cast<studio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
        if (!reader) {
            log("layout '%s': no reader for class '%s'; the record is left out", what.c_str(), className.c_str());
            return nullptr;
        }
        // Verification must come before createNodeFromTable, which reads the table's fields.
        if (!data || !reader->verifyOptionsTable(verifier, data)) {
            log("layout '%s': the options of a '%s' record do not check; the record is left out", what.c_str(),
                className.c_str());
            return nullptr;
        }
        node = reader->createNodeFromTable(data);
        if (!node) {
            return nullptr;
        }
        // A converted editor layout binds every widget to its root.
        if (_simulatorRoad && !_rootNode) {
            _rootNode = node;
        }
        // Bound before the node can become the handler itself, so a widget that is also a handler
        // binds to the one around it. In an editor layout the root was set just above, so the root
        // widget binds to itself.
        if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
            bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _rootNode);
        }
        if (!_simulatorRoad && dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(node)) {
            // Pushed before the children are built, because they bind while they are being
            // created. No return may be added between here and the pop below, or later widgets
            // would bind to this node.
            _callbackHandlers.pushBack(node);
            _rootNode = node;
            handler = true;
        }
    }
    if (!node) {
        return nullptr;
    }
    // Covers roots that did not come from a reader above, such as a nested layout or an audio
    // holder. Must precede the children, which bind to this root.
    if (_simulatorRoad && !_rootNode) {
        _rootNode = node;
    }
    attachChildren(node, tree, callback, verifier, what);
    // A handler serves its own subtree only: the widgets after it, and the
    // next load, bind to the handler that was current before it.
    if (handler) {
        popCallbackHandler();
    }
    return node;
}

// Builds the node of a record that refers to another layout file. Once the options verify, a
// problem with that file does not drop the record: a plain node takes its place and still gets the
// record's properties.
Node* CSLoader::createProjectNode(const void* optionsData, flatbuffers::Verifier& verifier,
                                  const ccNodeLoadCallback& callback, const std::string& what)
{
    studio::ProjectNodeReader* reader = studio::ProjectNodeReader::getInstance();
    const auto* table = static_cast<const flatbuffers::Table*>(optionsData);
    if (!reader || !table || !reader->verifyOptionsTable(verifier, table)) {
        log("layout '%s': the options of a 'ProjectNode' record do not check; the record is left out", what.c_str());
        return nullptr;
    }
    // Allowed once the reader has verified the table; the fields are read directly from here on.
    const auto* options = reinterpret_cast<const studio::csb::CsbProjectNodeOptions*>(table);
    const std::string fileName = studio::CsbFile::text(options->fileName());

    Node* node = nullptr;
    studio::timeline::ActionTimeline* action = nullptr;
    FileUtils* files = FileUtils::getInstance();
    if (_simulatorRoad) {
        // The nested file is another editor layout.
        if (!fileName.empty() && isSafeRelativeName(fileName) && files->isFileExist(fileName)) {
            node = createNodeWithFlatBuffersForSimulator(fileName);
            if (node) {
                action = studio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(
                    fileName);
            }
        }
    } else if (!fileName.empty() && isSafeRelativeName(fileName) && files->isFileExist(fileName)) {
        const std::string fullPath = files->fullPathForFilename(fileName);
        // The same two limits as in enterFile, repeated here because the outcome differs. If A
        // nests B and B nests A, the stack holds A and B when A comes up again, and B gets an
        // empty node in that place.
        if (std::find(_loading.begin(), _loading.end(), fullPath) != _loading.end()) {
            log("layout '%s': nested layout '%s' contains itself; left empty", what.c_str(), fileName.c_str());
        } else if (static_cast<int>(_loading.size()) >= kMaxNesting) {
            log("layout '%s': nested layout '%s' is more than %d levels deep; left empty", what.c_str(),
                fileName.c_str(), kMaxNesting);
        } else {
            const Data data = files->getDataFromFile(fullPath);
            if (data.getSize() > 0 && data.getBytes()) {
                _loading.push_back(fullPath);
                node =
                    nodeWithFlatBuffers(data.getBytes(), static_cast<std::size_t>(data.getSize()), callback, fileName);
                _loading.pop_back();
                if (node) {
                    // Uses the bytes already read, so the file is not opened a second time for its
                    // timeline. Skipped when no tree was built, as there would be nothing to
                    // animate.
                    action = createTimeline(data, fileName);
                }
            }
        }
    }
    if (!node) {
        node = Node::create();
        if (!node) {
            return nullptr;
        }
    }
    // Applied after the nested tree is built, so the record's own properties go on top of those
    // the nested file gave its root.
    reader->applyOptionsTable(node, table);
    if (action) {
        // The nested timeline gets the record's speed, is attached to the node and then parked at
        // frame 0, so the nested layout rests on its first frame until something plays it.
        action->setTimeSpeed(options->innerActionSpeed());
        node->runAction(action);
        action->gotoFrameAndPause(0);
    }
    return node;
}

// Builds the children in file order and attaches them in the way their parent's type needs. A
// child's own subtree is complete before the child is attached.
void CSLoader::attachChildren(Node* node, const void* treeData, const ccNodeLoadCallback& callback,
                              flatbuffers::Verifier& verifier, const std::string& what)
{
    const auto* children = treeOf(treeData)->children();
    if (!children) {
        return;
    }
    for (const studio::csb::CsbNodeTree* childTree : *children) {
        Node* child = createNodeFromTree(childTree, callback, verifier, what);
        // A record that was left out does not stop its siblings.
        if (!child) {
            continue;
        }
        // Page views hold pages (panels) and list views items (widgets);
        // anything else under them is built and dropped.
        if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
            auto* page = dynamic_cast<ui::Layout*>(child);
            if (!page) {
                log("layout '%s': a page view child that is not a panel is left out", what.c_str());
                continue;
            }
            pages->addPage(page);
        } else if (auto* list = dynamic_cast<ui::ListView*>(node)) {
            auto* item = dynamic_cast<ui::Widget*>(child);
            if (!item) {
                log("layout '%s': a list view child that is not a widget is left out", what.c_str());
                continue;
            }
            list->pushBackCustomItem(item);
        } else {
            node->addChild(child);
        }
        // Called once the child has its parent. Nodes are reported from the leaves upward; the
        // outermost root is not reported, since it is not attached here, and a child dropped above
        // is skipped as well.
        if (callback) {
            callback(child);
        }
    }
}

// Looks up a named callback in the handler and adds it to the widget as a listener. True means a
// listener was added; a missing name, a handler without the protocol, an unknown type or a name
// the handler does not know gives false and leaves the widget as it was.
bool CSLoader::bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                            Node* handler)
{
    if (callbackName.empty() || !handler || !sender) {
        return false;
    }
    // An editor layout's root is the handler whatever its class, so it may well lack the protocol.
    auto* callbacks = dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(handler);
    if (!callbacks) {
        return false;
    }
    if (callbackType == "Click") {
        ui::Widget::ccWidgetClickCallback click = callbacks->locateClickCallback(callbackName);
        // An empty result must not be registered, as calling an empty function object would fail
        // when the widget is clicked.
        if (!click) {
            return false;
        }
        sender->addClickEventListener(click);
        return true;
    }
    if (callbackType == "Touch") {
        ui::Widget::ccWidgetTouchCallback touch = callbacks->locateTouchCallback(callbackName);
        if (!touch) {
            return false;
        }
        sender->addTouchEventListener(touch);
        return true;
    }
    if (callbackType == "Event") {
        ui::Widget::ccWidgetEventCallback event = callbacks->locateEventCallback(callbackName);
        if (!event) {
            return false;
        }
        // Studio events have a listener slot of their own, apart from the click and touch
        // listeners above.
        sender->addStudioEventListener(event);
        return true;
    }
    return false;
}

} // namespace e2d
