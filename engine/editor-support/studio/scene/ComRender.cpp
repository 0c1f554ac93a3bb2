/*
 * Builds a display node from a scene entry and hangs it under the component's owner. serialize
 * checks the entry's names; resource type 0 then goes to nodeFromFile, which chooses by class
 * name, and type 1 makes a sprite from a frame of a plist. The node is held in _render until onAdd
 * or onEnter attaches it, and onRemove takes it off again. Armatures need an extra step:
 * armatureFromFile reads the armature's name out of the file before it can create one.
 */
#include "editor-support/studio/scene/ComRender.h"

#include "2d/core/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/scene/ComponentSource.h"
#include "editor-support/studio/scene/SceneComponentFields.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/core/Widget.h"

#include <cstring>
#include <new>

namespace studio {

namespace {

const e2d::ObjectFactory::TInfo comRenderRegistration("ComRender", &ComRender::createInstance);

constexpr int kRenderFileDataPosition = 4;
constexpr int kSelectedActionPosition = 6;
constexpr std::size_t kMaxArmatureFileSize = 16u << 20;

// Matches anywhere in the text, not only at its end, and is case-sensitive.
bool pathContains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A JSON entry gives the action by key, a document entry by position. A null result becomes an
// empty string, which armatureFromFile takes as no action to play.
std::string selectedActionOf(const ComponentSource& source)
{
    if (source.json) {
        const char* name = JsonValueHelper::getInstance()->getString(*source.json, "selectedactionname");
        return name ? name : "";
    }
    const char* name = SceneComponentFields::documentText(source, kSelectedActionPosition);
    return name ? name : "";
}

} // namespace

ComRender* ComRender::create()
{
    auto* component = new (std::nothrow) ComRender();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

ComRender* ComRender::create(e2d::Node* node, const char* name)
{
    ComRender* component = create();
    if (component) {
        component->setNode(node);
        // Replaces the "CCComRender" set by the constructor, with an empty name when null is
        // given.
        component->setName(name ? name : "");
    }
    return component;
}

e2d::Ref* ComRender::createInstance()
{
    return create();
}

ComRender::ComRender()
{
    _name = "CCComRender";
}

ComRender::~ComRender()
{
    if (_render) {
        // Balances the reference that setNode took through assignRetained.
        _render->release();
    }
}

e2d::Node* ComRender::getNode()
{
    return _render;
}

void ComRender::setNode(e2d::Node* node)
{
    // Changes only the held reference; the node joins the owner at the next onAdd or onEnter.
    e2d::assignRetained(_render, node);
}

void ComRender::attachToOwner()
{
    // The parent test lets both onAdd and onEnter call this: whichever runs second finds the node
    // attached and does nothing. It also leaves alone a node that already sits under some other
    // parent.
    if (_owner && _render && !_render->getParent()) {
        _owner->addChild(_render, _render->getLocalZOrder());
    }
}

void ComRender::onEnter()
{
    attachToOwner();
}

void ComRender::onAdd()
{
    attachToOwner();
}

void ComRender::onExit() {}

void ComRender::onRemove()
{
    // A node being destroyed has already let go of its children, so this
    // only detaches from an owner that lives on.
    if (_owner && _render && _render->getParent() == _owner) {
        // _render keeps its own reference, so the node outlives the removal and a later onAdd can
        // attach it again.
        _owner->removeChild(_render, true);
    }
}

bool ComRender::serialize(void* sourceAddress)
{
    const auto* source = static_cast<const ComponentSource*>(sourceAddress);
    SceneComponentFields fields;
    if (!fields.read(source, kRenderFileDataPosition, -1)) {
        return false;
    }
    setName(fields.componentName());
    // One of the two names is enough to go on; which one is needed depends on the resource type
    // handled below.
    if (!fields.hasPath && !fields.hasPlistFile) {
        return false;
    }
    // Empty names pass this check and fail later: an empty path makes nodeFromFile return null or
    // leaves the sprite without a frame, and an empty plist name has no ".plist" to find.
    if ((fields.hasPath && !fields.path.empty() && !e2d::isSafeRelativeName(fields.path)) ||
        (fields.hasPlistFile && !fields.plistFile.empty() && !e2d::isSafeRelativeName(fields.plistFile))) {
        return false;
    }
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string fullPath = fields.hasPath && !fields.path.empty() ? files->fullPathForFilename(fields.path) : "";
    e2d::Node* node = nullptr;
    if (fields.resourceType == 0) {
        node = nodeFromFile(fields.className, fullPath, selectedActionOf(*source));
    } else if (fields.resourceType == 1) {
        if (fields.className != "CCSprite") {
            return false;
        }
        const std::string plistPath =
            fields.hasPlistFile && !fields.plistFile.empty() ? files->fullPathForFilename(fields.plistFile) : "";
        const std::size_t plist = plistPath.find(".plist");
        if (plist == std::string::npos) {
            return false;
        }
        // The texture is expected beside the plist under the same base name: "ui/icons.plist"
        // gives "ui/icons.png". The cut is made at the first ".plist" in the full path.
        const std::string texturePath = plistPath.substr(0, plist) + ".png";
        e2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, texturePath);
        // The frame is found under its own name: frame names are not files.
        if (fields.hasPath && !fields.path.empty() &&
            e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(fields.path)) {
            node = e2d::Sprite::createWithSpriteFrameName(fields.path);
        }
    }
    // Covers failed loads as well as resource types other than 0 and 1. A node held from before
    // stays in place, since setNode has not run yet.
    if (!node) {
        return false;
    }
    setNode(node);
    return true;
}

// Each class accepts only its own kinds of file; a mismatch or an unknown class gives null, which
// serialize reports as failure.
e2d::Node* ComRender::nodeFromFile(const std::string& className, const std::string& fullPath,
                                   const std::string& selectedAction)
{
    if (fullPath.empty()) {
        return nullptr;
    }
    const std::string extension = e2d::FileUtils::getInstance()->getFileExtension(fullPath);
    if (className == "CCSprite") {
        // ".pvr.ccz" is a double ending, so it is looked for in the whole path instead of being
        // compared with the extension.
        if (pathContains(fullPath, ".png") || pathContains(fullPath, ".pvr.ccz")) {
            return e2d::Sprite::create(fullPath);
        }
        return nullptr;
    }
    if (className == "CCTMXTiledMap") {
        return pathContains(fullPath, ".tmx") ? e2d::TMXTiledMap::create(fullPath) : nullptr;
    }
    if (className == "CCParticleSystemQuad") {
        if (!pathContains(fullPath, ".plist")) {
            return nullptr;
        }
        e2d::ParticleSystemQuad* particles = e2d::ParticleSystemQuad::create(fullPath);
        if (particles) {
            // Done after create, so it overrides any position that loading the file gave the
            // system.
            particles->setPosition(e2d::Vec2(0.0f, 0.0f));
        }
        return particles;
    }
    if (className == "CCArmature") {
        return armatureFromFile(fullPath, selectedAction);
    }
    if (className == "GUIComponent") {
        if (extension == ".json" || extension == ".exportjson") {
            return GUIReader::getInstance()->widgetFromJsonFile(fullPath.c_str());
        }
        if (extension == ".csb") {
            return GUIReader::getInstance()->widgetFromBinaryFile(fullPath.c_str());
        }
        return nullptr;
    }
    return nullptr;
}

// Finds the name of the first armature in the file, loads the file's armature data, then creates
// the armature by that name. A file that yields no name gives null before anything reaches the
// data manager.
e2d::Node* ComRender::armatureFromFile(const std::string& fullPath, const std::string& selectedAction)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    const std::string extension = files->getFileExtension(fullPath);
    // Checked before either branch reads the file into memory; exactly 16777216 bytes still
    // passes.
    if (files->getFileSize(fullPath) > static_cast<std::int64_t>(kMaxArmatureFileSize)) {
        e2d::log("scene armature '%s': larger than %zu bytes; refused", fullPath.c_str(), kMaxArmatureFileSize);
        return nullptr;
    }
    std::string armatureName;
    if (extension == ".json" || extension == ".exportjson") {
        const std::string content = files->getStringFromFile(fullPath);
        rapidjson::Document document;
        // A null result means the text parsed; otherwise it is the reason to log.
        if (const char* refusal = parseJsonText(document, content.c_str(), content.size())) {
            e2d::log("read json file[%s] error: %s\n", fullPath.c_str(), refusal);
            return nullptr;
        }
        JsonValueHelper* json = JsonValueHelper::getInstance();
        // Takes entry 0 of the array: {"armature_data":[{"name":"Hero"}]} gives "Hero". A missing
        // name becomes empty and is refused below.
        const char* name = json->getString(json->getObjectAt(document, "armature_data", 0), "name");
        armatureName = name ? name : "";
    } else if (extension == ".csb") {
        const e2d::Data data = files->getDataFromFile(fullPath);
        BinDocLoader document;
        // The size is tested first, so the loader is not given an empty buffer.
        if (data.getSize() <= 0 || !document.readDocument(data.getBytes(), static_cast<std::size_t>(data.getSize()))) {
            return nullptr;
        }
        stExpBinNode* root = document.getRootNode();
        const int count = root ? root->getChildCount(&document) : 0;
        // Children are requested only when the count is above zero; with no root or no children
        // the pointer stays null and the loop does not run.
        stExpBinNode* children = count > 0 ? root->getChildren(&document) : nullptr;
        for (int i = 0; i < count; ++i) {
            stExpBinNode* section = children + i;
            if (std::strcmp(section->getName(&document), "armature_data") != 0 ||
                section->getChildCount(&document) <= 0) {
                continue;
            }
            // Only the section's first child is examined, as the JSON branch takes only entry 0.
            stExpBinNode* first = section->getChildren(&document);
            const int fields = first->getChildCount(&document);
            stExpBinNode* field = fields > 0 ? first->getChildren(&document) : nullptr;
            for (int f = 0; f < fields; ++f) {
                // The [0] test skips an empty value, so it cannot overwrite a name already found.
                // Neither loop stops at a match: with "A" and later "B", "B" is kept.
                if (std::strcmp(field[f].getName(&document), "name") == 0 && field[f].getValue(&document)[0]) {
                    armatureName = field[f].getValue(&document);
                }
            }
        }
    } else {
        return nullptr;
    }
    if (armatureName.empty()) {
        e2d::log("scene armature '%s': the file names no armature", fullPath.c_str());
        return nullptr;
    }
    // Must come before create, which looks the armature up by name in the data loaded here.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(fullPath);
    Armature* armature = Armature::create(armatureName);
    // A null armature skips the action and is returned as it is, so serialize fails.
    if (armature && !selectedAction.empty() && armature->getAnimation()) {
        armature->getAnimation()->play(selectedAction, -1, -1);
    }
    return armature;
}

} // namespace studio
