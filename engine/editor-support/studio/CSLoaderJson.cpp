// The JSON road of the layout loader: layouts of the older editor versions.
#include "editor-support/studio/CSLoader.h"

#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/gui/WidgetPropertiesReader0300.h"
#include "editor-support/studio/reader/WidgetReaderProtocol.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextAtlas.h"
#include "ui/widgets/TextBMFont.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace e2d {

namespace {

// The class names read as widgets.
const char* const widgetClassNames[] = {
    "LabelAtlas", "LabelBMFont", "Panel",  "Button", "CheckBox",   "ImageView", "TextAtlas", "TextBMFont", "Text",
    "LoadingBar", "TextField",   "Slider", "Layout", "ScrollView", "ListView",  "PageView",  "Widget",     "Label",
};

// Keeps the trailing slash, so the result can be put straight before a file name:
// "ui/menu/main.json" gives "ui/menu/" and "main.json" gives "". Only '/' counts as a separator.
std::string folderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// The action tag of a record: kept as the node's user object and, for the
// file's timeline to find the node, in its extension data.
void setJsonActionTag(Node* node, int actionTag)
{
    // The root of a nested JSON layout comes through here twice, first with the tag of its own
    // record, then with that of the "SubGraph" record that names it. Both copies of the tag are
    // replaced on the second pass, so the outer record's tag is the one that stays.
    node->setUserObject(studio::timeline::ActionTimelineData::create(actionTag));
    if (studio::ComExtensionData* extension = studio::ComExtensionData::create()) {
        extension->setActionTag(actionTag);
        // Any extension already on the node goes first, so that the node ends up with a single one
        // under this name, holding the new tag.
        if (node->getComponent(studio::ComExtensionData::COMPONENT_NAME)) {
            node->removeComponent(studio::ComExtensionData::COMPONENT_NAME);
        }
        node->addComponent(extension);
    }
}

// Turns a null from the helper into an empty string, so callers test for a missing text with
// empty(). The result is a copy and does not depend on the parsed document.
std::string textOf(const rapidjson::Value& value, const char* key)
{
    const char* text = studio::JsonValueHelper::getInstance()->getString(value, key);
    return text ? std::string(text) : std::string();
}

} // namespace

void CSLoader::init()
{
    // These are the classes with a loader of their own; all widget class names share
    // loadJsonWidget, which reads the class again from the options to tell them apart.
    const std::pair<const char*, Node* (CSLoader::*)(const rapidjson::Value&)> loaders[] = {
        {"Node", &CSLoader::loadJsonPlainNode},       {"SubGraph", &CSLoader::loadJsonSubGraph},
        {"Sprite", &CSLoader::loadJsonSprite},        {"Particle", &CSLoader::loadJsonParticle},
        {"TMXTiledMap", &CSLoader::loadJsonTiledMap},
    };
    for (const auto& loader : loaders) {
        auto method = loader.second;
        // The pointer to member is captured by copy because the local table is gone once init
        // returns. Capturing `this` fits, since the map that holds the lambda is a member of the
        // same object. emplace leaves an existing entry alone, so a second init changes nothing.
        _jsonLoaders.emplace(loader.first,
                             [this, method](const rapidjson::Value& options) { return (this->*method)(options); });
    }
    for (const char* name : widgetClassNames) {
        _jsonLoaders.emplace(name, [this](const rapidjson::Value& options) { return loadJsonWidget(options); });
    }
    _jsonComponentLoaders.emplace("ComAudio",
                                  [this](const rapidjson::Value& component) { return loadJsonComAudio(component); });
}

bool CSLoader::isWidgetClassName(const std::string& className)
{
    for (const char* name : widgetClassNames) {
        if (className == name) {
            return true;
        }
    }
    return false;
}

bool CSLoader::isCustomWidgetClassName(const std::string& className)
{
    // The only test is to make a real object and look at its type, so each call runs a
    // constructor. loadJsonWidget therefore asks only for names that are not in the built-in list.
    Ref* probe = ObjectFactory::getInstance()->createObject(className);
    if (!probe) {
        return false;
    }
    const bool widget = dynamic_cast<ui::Widget*>(probe) != nullptr;
    // The factory hands out autoreleased objects; the probe goes with the
    // pool.
    return widget;
}

std::string CSLoader::widgetReaderName(const ui::Widget* widget)
{
    if (!widget) {
        return std::string();
    }
    // The first match wins, and dynamic_cast also matches classes derived from the one tested. A
    // project's own class derived from Button thus gets "ButtonReader", which is how
    // loadJsonWidget finds a reader for custom widgets. When adding a type, test it before any of
    // its base classes.
    if (dynamic_cast<const ui::Button*>(widget)) {
        return "ButtonReader";
    }
    if (dynamic_cast<const ui::CheckBox*>(widget)) {
        return "CheckBoxReader";
    }
    if (dynamic_cast<const ui::ImageView*>(widget)) {
        return "ImageViewReader";
    }
    if (dynamic_cast<const ui::TextAtlas*>(widget)) {
        return "TextAtlasReader";
    }
    if (dynamic_cast<const ui::TextBMFont*>(widget)) {
        return "TextBMFontReader";
    }
    if (dynamic_cast<const ui::Text*>(widget)) {
        return "TextReader";
    }
    if (dynamic_cast<const ui::LoadingBar*>(widget)) {
        return "LoadingBarReader";
    }
    if (dynamic_cast<const ui::Slider*>(widget)) {
        return "SliderReader";
    }
    if (dynamic_cast<const ui::TextField*>(widget)) {
        return "TextFieldReader";
    }
    if (dynamic_cast<const ui::ListView*>(widget)) {
        return "ListViewReader";
    }
    if (dynamic_cast<const ui::PageView*>(widget)) {
        return "PageViewReader";
    }
    // Tested after the list view and before the plain layout: a test for a base class placed
    // earlier would catch the more special widgets and name a reader that does not know their
    // options.
    if (dynamic_cast<const ui::ScrollView*>(widget)) {
        return "ScrollViewReader";
    }
    if (dynamic_cast<const ui::Layout*>(widget)) {
        return "LayoutReader";
    }
    return "WidgetReader";
}

Node* CSLoader::createNodeFromJson(const std::string& filename)
{
    // A nested file reads with its own folder and editor version; the outer
    // file gets its own back for the records after it. The widget readers
    // take the folder from the UI reader.
    studio::GUIReader* uiReader = studio::GUIReader::getInstance();
    // A file is on _loading only while its content is being built, so a non-empty list here means
    // that this call comes from inside another layout.
    const bool nested = !_loading.empty();
    std::string outerPath = _jsonPath;
    std::string outerUiPath = uiReader ? uiReader->getFilePath() : std::string();
    std::string outerVersion = _editorVersion;
    // The folder has to be in place before the load, because sprite sheets and sprites put
    // _jsonPath in front of their names while the tree is built. It comes from the name as given:
    // a nested "sub/b.json" gives "sub/", whatever the outer file's folder is.
    _jsonPath = _recordJsonPath ? folderOf(filename) : std::string();
    if (uiReader)
        uiReader->setFilePath(_jsonPath);
    Node* node = loadNodeWithFile(filename);
    // Also reached when the nested load gave null, so a failed nested file does not leave its
    // folder or version behind for the outer file's remaining records. After an outermost load the
    // values stay as that file set them, and getJsonPath still gives its folder.
    if (nested) {
        _jsonPath = std::move(outerPath);
        _editorVersion = std::move(outerVersion);
        if (uiReader)
            uiReader->setFilePath(outerUiPath);
    }
    return node;
}

Node* CSLoader::loadNodeWithFile(const std::string& fileName)
{
    const std::string fullPath = enterFile(fileName);
    if (fullPath.empty()) {
        return nullptr;
    }
    const std::string content = FileUtils::getInstance()->getStringFromFile(fullPath);
    if (content.empty()) {
        log("layout '%s': cannot be read", fileName.c_str());
        return nullptr;
    }
    // On the list only while its own tree is built, so that enterFile can refuse a cycle. If
    // a.json nests b.json and b.json nests a.json, the second a.json is refused with both on the
    // list; that one record is left out and the rest of b.json still loads. The same file may
    // appear twice side by side, since the first use is popped before the second begins.
    _loading.push_back(fullPath);
    Node* node = loadNodeWithContent(content);
    _loading.pop_back();
    // Only a layout that gave a tree hands over its timeline. The name passed on is the caller's,
    // not the full path.
    if (node) {
        // Cached for createTimeline; not attached.
        studio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
    }
    return node;
}

// Can be called directly with text from elsewhere; sprite and sheet names then get whatever folder
// _jsonPath holds at that time, which setJsonPath can set beforehand. The parsed document is a
// local here, so the records passed down to the loaders are valid only during this call.
Node* CSLoader::loadNodeWithContent(const std::string& content)
{
    // Checked before parsing, so an oversized text costs no parse. A text of exactly 16 MiB
    // (16777216 bytes) is still accepted.
    if (content.size() > kMaxJsonSize) {
        log("JSON layout: %zu bytes, more than %zu; refused", content.size(), kMaxJsonSize);
        return nullptr;
    }
    rapidjson::Document document;
    const char* refusal = studio::parseJsonText(document, content.c_str(), content.size());
    // `refusal` is null when the text parsed. The second test is needed on top of it because an
    // array or a bare number is valid JSON too, but has no members to read.
    if (refusal || !document.IsObject()) {
        log("JSON layout: %s; refused", refusal ? refusal : "not a JSON object");
        return nullptr;
    }
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    // Has to be set before the tree is built: attachJsonChild reads it to choose how widget
    // children are placed. A file without the entry gives an empty version, which counts as an
    // older one.
    _editorVersion = textOf(document, "e2dVersion");

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Sprite sheets go in before the tree because loadJsonSprite looks names up among the cached
    // frames first. The lists "textures" and "texturesPng" are paired by index and the first sets
    // the count; an index without a usable text in either list is skipped and the others still
    // load.
    const int textures = json->getArraySize(document, "textures", 0);
    for (int i = 0; i < textures; ++i) {
        const char* plist = json->getStringAt(document, "textures", i);
        const char* image = json->getStringAt(document, "texturesPng", i);
        if (!plist || !image || !isSafeRelativeName(plist) || !isSafeRelativeName(image)) {
            log("JSON layout: sprite sheet %d is not a pair of safe names; skipped", i);
            continue;
        }
        frames->addSpriteFramesWithFile(_jsonPath + plist, _jsonPath + image);
    }

    const rapidjson::Value& tree = json->getMember(document, "nodeTree");
    if (!tree.IsObject()) {
        log("JSON layout: no \"nodeTree\" object; refused");
        return nullptr;
    }
    Node* root = loadJsonNode(tree, 0);
    if (!root) {
        log("JSON layout: the root record gives no node; refused");
    }
    return root;
}

// Builds one record and everything below it: the class's loader makes the node from the options,
// then components and children are added here, in the same way for all classes. Children are built
// completely, with their own subtrees, before they are attached.
Node* CSLoader::loadJsonNode(const rapidjson::Value& record, int depth)
{
    // The root is depth 0, so depths 0 to 127 are built and 128 is refused, which bounds the
    // recursion. A nested file starts again at 0, as its tree comes through loadNodeWithContent;
    // the nesting of files is limited by enterFile instead.
    if (depth >= kMaxJsonDepth) {
        log("JSON layout: records nested more than %d deep; the subtree is left out", kMaxJsonDepth);
        return nullptr;
    }
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    const std::string className = textOf(record, "classname");
    auto loader = _jsonLoaders.find(className);
    if (loader == _jsonLoaders.end() || !loader->second) {
        log("JSON layout: no loader for class '%s'; the record is left out", className.c_str());
        return nullptr;
    }
    const rapidjson::Value& options = json->getMember(record, "options");
    // A loader sees only the options, never the children. It has to set the node's size and anchor
    // point before returning, because attachJsonChild may use them to place the children. When it
    // gives null, the record's components and children are not looked at.
    Node* node = loader->second(options);
    if (!node) {
        return nullptr;
    }

    // Components are listed inside the options, whereas children are listed on the record itself.
    const int components = json->getArraySize(options, "components", 0);
    for (int i = 0; i < components; ++i) {
        if (Component* component = loadJsonComponent(json->getMemberElement(options, "components", i))) {
            node->addComponent(component);
        }
    }

    const int children = json->getArraySize(record, "children", 0);
    for (int i = 0; i < children; ++i) {
        const rapidjson::Value& childRecord = json->getMemberElement(record, "children", i);
        if (!childRecord.IsObject()) {
            log("JSON layout: child %d of a '%s' record is not an object; left out", i, className.c_str());
            continue;
        }
        // A child that fails has already been logged further down; its siblings are still built
        // and keep their order.
        if (Node* child = loadJsonNode(childRecord, depth + 1)) {
            attachJsonChild(node, child);
        }
    }
    return node;
}

// Chooses the call by the parent's type, since page and list views take their children through
// calls of their own. A child that is not a Layout under a page view, or not a widget under a list
// view, is not attached.
void CSLoader::attachJsonChild(Node* parent, Node* child)
{
    if (auto* pageView = dynamic_cast<ui::PageView*>(parent)) {
        if (auto* page = dynamic_cast<ui::Layout*>(child)) {
            pageView->addPage(page);
        }
        return;
    }
    if (auto* listView = dynamic_cast<ui::ListView*>(parent)) {
        if (auto* item = dynamic_cast<ui::Widget*>(child)) {
            listView->pushBackCustomItem(item);
        }
        return;
    }
    auto* widget = dynamic_cast<ui::Widget*>(child);
    auto* parentWidget = dynamic_cast<ui::Widget*>(parent);
    // Files of the older editors place a widget child relative to its
    // non-layout widget parent's anchor point.
    if (_editorVersion != "3.x" && widget && parentWidget && !dynamic_cast<ui::Layout*>(parent)) {
        const Vec2 anchor = parent->getAnchorPoint();
        // For a percent position both forms are shifted, the percent by the anchor and the
        // position by the anchor in points. With an anchor of (0.5, 0.5), a percent of (0.1, 0.2)
        // becomes (0.6, 0.7).
        if (widget->getPositionType() == ui::Widget::PositionType::PERCENT) {
            const Vec2 percent = widget->getPositionPercent();
            widget->setPositionPercent(Vec2(percent.x + anchor.x, percent.y + anchor.y));
            const Vec2 inPoints = parent->getAnchorPointInPoints();
            widget->setPosition(Vec2(widget->getPositionX() + inPoints.x, widget->getPositionY() + inPoints.y));
        } else {
            // Moves the child by the parent's size times its anchor. With a parent of 200 by 100
            // anchored at (0.5, 0.5), a child at (10, 20) goes to (110, 70).
            const Size size = parent->getContentSize();
            widget->setPosition(
                Vec2(widget->getPositionX() + size.width * anchor.x, widget->getPositionY() + size.height * anchor.y));
        }
    }
    parent->addChild(child);
}

// An unknown type gives null, and loadJsonNode then adds nothing; the node itself is kept.
Component* CSLoader::loadJsonComponent(const rapidjson::Value& component)
{
    const std::string type = textOf(component, "componentType");
    auto loader = _jsonComponentLoaders.find(type);
    if (loader == _jsonComponentLoaders.end() || !loader->second) {
        log("JSON layout: no loader for component type '%s'; left out", type.c_str());
        return nullptr;
    }
    return loader->second(component);
}

Component* CSLoader::loadJsonComAudio(const rapidjson::Value& component)
{
    studio::ComAudio* audio = studio::ComAudio::create();
    if (!audio) {
        return nullptr;
    }
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    audio->setName(textOf(component, "componentName"));
    // A record without "componentEnabled" gives a disabled component, and one without
    // "comAudioloop" a sound that does not loop.
    audio->setEnabled(json->getBool(component, "componentEnabled", false));
    const std::string file = textOf(component, "comAudioFilePath");
    // A refused name costs only the file: setFile is not called, but the component is still
    // returned with its name and flags. An empty name is passed on as it is. _jsonPath is not put
    // in front of the name.
    if (!file.empty() && !isSafeRelativeName(file)) {
        log("JSON layout: sound '%s' is not a safe name; the sound component has no file", file.c_str());
    } else {
        audio->setFile(file.c_str());
    }
    audio->setLoop(json->getBool(component, "comAudioloop", false));
    return audio;
}

// Most values are set only when they differ from the default used for a missing entry, so a
// default leaves what the node already has. This matters for nodes that arrive already filled in:
// a nested layout's root at (30, 40) stays there when the "SubGraph" record gives x and y as 0,
// and a sprite keeps its own size when width and height are 0.
void CSLoader::applyJsonNodeProperties(Node* node, const rapidjson::Value& options)
{
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    const float x = json->getFloat(options, "x", 0.0f);
    const float y = json->getFloat(options, "y", 0.0f);
    if (x != 0.0f || y != 0.0f) {
        node->setPosition(Vec2(x, y));
    }
    const float scaleX = json->getFloat(options, "scaleX", 1.0f);
    if (scaleX != 1.0f) {
        node->setScaleX(scaleX);
    }
    const float scaleY = json->getFloat(options, "scaleY", 1.0f);
    if (scaleY != 1.0f) {
        node->setScaleY(scaleY);
    }
    const float rotation = json->getFloat(options, "rotation", 0.0f);
    if (rotation != 0.0f) {
        node->setRotation(rotation);
    }
    // Applied after the plain rotation, so that a value given for a single axis is the last one
    // set.
    const float rotationSkewX = json->getFloat(options, "rotationSkewX", 0.0f);
    if (rotationSkewX != 0.0f) {
        node->setRotationSkewX(rotationSkewX);
    }
    const float rotationSkewY = json->getFloat(options, "rotationSkewY", 0.0f);
    if (rotationSkewY != 0.0f) {
        node->setRotationSkewY(rotationSkewY);
    }
    const float skewX = json->getFloat(options, "skewX", 0.0f);
    if (skewX != 0.0f) {
        node->setSkewX(skewX);
    }
    const float skewY = json->getFloat(options, "skewY", 0.0f);
    if (skewY != 0.0f) {
        node->setSkewY(skewY);
    }
    const float anchorX = json->getFloat(options, "anchorPointX", 0.5f);
    const float anchorY = json->getFloat(options, "anchorPointY", 0.5f);
    // One differing coordinate sets both, with 0.5 for a missing one: "anchorPointX" 0 alone gives
    // (0, 0.5). Position and size work the same way, with 0 for the missing half.
    if (anchorX != 0.5f || anchorY != 0.5f) {
        node->setAnchorPoint(Vec2(anchorX, anchorY));
    }
    const float width = json->getFloat(options, "width", 0.0f);
    const float height = json->getFloat(options, "height", 0.0f);
    if (width != 0.0f || height != 0.0f) {
        node->setContentSize(Size(width, height));
    }
    const int zOrder = json->getInt(options, "ZOrder", 0);
    if (zOrder != 0) {
        node->setLocalZOrder(zOrder);
    }
    // This can only hide a node, never show one: a nested root that its own file hid stays hidden
    // even if the outer record says visible. A record without "visible" hides its node.
    if (!json->getBool(options, "visible", false)) {
        node->setVisible(false);
    }
    const auto opacity = static_cast<std::uint8_t>(json->getInt(options, "opacity", 255));
    if (opacity != 255) {
        node->setOpacity(opacity);
    }
    const auto red = static_cast<std::uint8_t>(json->getInt(options, "colorR", 255));
    const auto green = static_cast<std::uint8_t>(json->getInt(options, "colorG", 255));
    const auto blue = static_cast<std::uint8_t>(json->getInt(options, "colorB", 255));
    // The colour is set as a whole with 255 for a missing channel, so "colorR" 0 alone gives (0,
    // 255, 255).
    if (red != 255 || green != 255 || blue != 255) {
        node->setColor(Color3B(red, green, blue));
    }
    // Unlike the values above, both tags are written on each call, with 0 when the record has
    // none, and so replace those a nested root brought along.
    node->setTag(json->getInt(options, "tag", 0));
    setJsonActionTag(node, json->getInt(options, "actionTag", 0));
}

Node* CSLoader::loadJsonPlainNode(const rapidjson::Value& options)
{
    Node* node = Node::create();
    if (node) {
        applyJsonNodeProperties(node, options);
    }
    return node;
}

// The record's properties go on top of the nested root, and loadJsonNode then attaches the
// record's own children to that same root. By that time createNodeFromJson has put the outer
// file's editor version back, so these children are placed by the outer file's rules.
Node* CSLoader::loadJsonSubGraph(const rapidjson::Value& options)
{
    const std::string fileName = textOf(options, "fileName");
    Node* node = nullptr;
    if (fileName.empty()) {
        // Without a file name the record acts as a plain node, so its children still have a
        // parent.
        node = Node::create();
    } else if (!isSafeRelativeName(fileName)) {
        log("JSON layout: nested layout '%s' is not a safe name; left out", fileName.c_str());
        return nullptr;
    } else {
        // createNode goes by suffix, so a JSON layout can nest a .csb file as well as another JSON
        // one. The name is passed without _jsonPath in front.
        node = createNode(fileName);
    }
    if (node) {
        applyJsonNodeProperties(node, options);
    }
    return node;
}

Node* CSLoader::loadJsonSprite(const rapidjson::Value& options)
{
    const char* fileName = studio::JsonValueHelper::getInstance()->getString(options, "fileName");
    Sprite* sprite = nullptr;
    if (fileName && *fileName) {
        // The cached frames are searched with the bare name from the file; only when none matches
        // is the name taken as an image file in the layout's folder.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName)) {
            sprite = Sprite::createWithSpriteFrame(frame);
        } else if (isSafeRelativeName(fileName)) {
            sprite = Sprite::create(_jsonPath + fileName);
        }
    }
    // With no name, no frame and no image the record still gets an empty sprite, so its position,
    // components and children are not lost.
    if (!sprite) {
        sprite = Sprite::create();
    }
    if (!sprite) {
        return nullptr;
    }
    applyJsonNodeProperties(sprite, options);
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    if (json->getBool(options, "flipX", false)) {
        sprite->setFlippedX(true);
    }
    if (json->getBool(options, "flipY", false)) {
        sprite->setFlippedY(true);
    }
    return sprite;
}

Node* CSLoader::loadJsonParticle(const rapidjson::Value& options)
{
    const std::string plistFile = textOf(options, "plistFile");
    if (plistFile.empty() || !isSafeRelativeName(plistFile)) {
        log("JSON layout: a particle system without a safe \"plistFile\"; left out");
        return nullptr;
    }
    // The name is used without _jsonPath, unlike a sprite's image.
    ParticleSystemQuad* particles = ParticleSystemQuad::create(plistFile);
    if (!particles) {
        log("JSON layout: particle system '%s' cannot be loaded; left out", plistFile.c_str());
        return nullptr;
    }
    // The record's particle number takes the place of the one from the plist, with 0 for a record
    // that has none. The common properties follow, so the record's values are set after those of
    // the plist.
    particles->setTotalParticles(studio::JsonValueHelper::getInstance()->getInt(options, "particleNum", 0));
    applyJsonNodeProperties(particles, options);
    return particles;
}

Node* CSLoader::loadJsonTiledMap(const rapidjson::Value& options)
{
    const std::string tmxFile = textOf(options, "tmxFile");
    // "tmxFile" has priority: when it is given but cannot be loaded the result is null, and the
    // inline "tmxString" is not tried in its place.
    if (!tmxFile.empty()) {
        TMXTiledMap* map = isSafeRelativeName(tmxFile) ? TMXTiledMap::create(tmxFile) : nullptr;
        if (!map) {
            log("JSON layout: tiled map '%s' cannot be loaded; left out", tmxFile.c_str());
        }
        return map;
    }
    const std::string tmxString = textOf(options, "tmxString");
    const std::string resourcePath = textOf(options, "resourcePath");
    if (!tmxString.empty() && !resourcePath.empty() && isSafeRelativeName(resourcePath)) {
        return TMXTiledMap::createWithXML(tmxString, resourcePath);
    }
    log("JSON layout: a tiled map without \"tmxFile\" or \"tmxString\" and \"resourcePath\"; left out");
    return nullptr;
}

Node* CSLoader::loadJsonWidget(const rapidjson::Value& options)
{
    studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    // This is the class inside the options, not the one of the record that led here through
    // _jsonLoaders. The two may differ, which is how a custom class can come under a built-in
    // widget name.
    const std::string className = textOf(options, "classname");
    if (className.empty()) {
        log("JSON layout: a widget record without \"classname\"; left out");
        return nullptr;
    }
    // The properties go through the UI reader's builder, as in the older UI
    // files: the widget reader's options, then a custom class's custom
    // properties through the UI reader's parse maps.
    std::unique_ptr<studio::WidgetPropertiesReader0300> properties(new (std::nothrow)
                                                                       studio::WidgetPropertiesReader0300());
    if (!properties) {
        return nullptr;
    }
    ObjectFactory* factory = ObjectFactory::getInstance();
    ui::Widget* widget = nullptr;
    std::string readerName;
    // A built-in name is never probed as a custom class, so a project class registered under such
    // a name does not take the custom road.
    const bool known = isWidgetClassName(className);
    const bool custom = !known && isCustomWidgetClassName(className);
    if (known) {
        // The object and its reader are both named after the translated class: "Panel" becomes
        // "Layout" and is read by "LayoutReader".
        const std::string widgetClass = toWidgetClassName(className);
        widget = dynamic_cast<ui::Widget*>(factory->createObject(widgetClass));
        readerName = widgetClass + "Reader";
    } else if (custom) {
        widget = dynamic_cast<ui::Widget*>(factory->createObject(className));
        // A custom class has its options read by the reader of the built-in widget it derives
        // from. If the object turned out not to be a widget, the pointer is null, the name is
        // empty, and the test below leaves before it is used.
        readerName = widgetReaderName(widget);
    }
    if (!widget) {
        log("JSON layout: no widget of class '%s'; the record is left out", className.c_str());
        return nullptr;
    }
    auto* reader = dynamic_cast<studio::WidgetReaderProtocol*>(factory->createObject(readerName));
    if (reader) {
        properties->applyReaderJson(reader, widget, options);
        // Custom properties come after the reader's options, so they work on a widget that is
        // already filled in and can change what the reader set.
        if (custom) {
            properties->applyCustomText(className, widget, json->getString(options, "customProperty"));
        }
    } else {
        log("JSON layout: no reader '%s' for widget class '%s'; its options are not applied", readerName.c_str(),
            className.c_str());
    }
    // Widgets do not go through applyJsonNodeProperties; the reader applies the common options,
    // and only the skews and the action tag are added here. They are set even when no reader was
    // found, so that widget is still returned and can take children.
    const float rotationSkewX = json->getFloat(options, "rotationSkewX", 0.0f);
    if (rotationSkewX != 0.0f) {
        widget->setRotationSkewX(rotationSkewX);
    }
    const float rotationSkewY = json->getFloat(options, "rotationSkewY", 0.0f);
    if (rotationSkewY != 0.0f) {
        widget->setRotationSkewY(rotationSkewY);
    }
    const float skewX = json->getFloat(options, "skewX", 0.0f);
    if (skewX != 0.0f) {
        widget->setSkewX(skewX);
    }
    const float skewY = json->getFloat(options, "skewY", 0.0f);
    if (skewY != 0.0f) {
        widget->setSkewY(skewY);
    }
    setJsonActionTag(widget, json->getInt(options, "actionTag", 0));
    return widget;
}

} // namespace e2d
