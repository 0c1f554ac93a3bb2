#include "editor-support/studio/scene/ComRender.h"

#include "2d/core/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/scene/ComponentSource.h"
#include "editor-support/studio/scene/SceneComponentFields.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "ui/Widget.h"

#include <new>

namespace studio {

namespace {

const e2d::ObjectFactory::TInfo comRenderRegistration("ComRender", &ComRender::createInstance);

constexpr int kRenderFileDataPosition = 4;
constexpr int kSelectedActionPosition = 6;

bool pathContains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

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
        _render->release();
    }
}

e2d::Node* ComRender::getNode()
{
    return _render;
}

void ComRender::setNode(e2d::Node* node)
{
    if (node == _render) {
        return;
    }
    if (node) {
        node->retain();
    }
    if (_render) {
        _render->release();
    }
    _render = node;
}

void ComRender::attachToOwner()
{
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
    if (!fields.hasPath && !fields.hasPlistFile) {
        return false;
    }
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
        const std::string texturePath = plistPath.substr(0, plist) + ".png";
        e2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, texturePath);
        // The frame is found under its own name: frame names are not files.
        if (fields.hasPath && !fields.path.empty() &&
            e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(fields.path)) {
            node = e2d::Sprite::createWithSpriteFrameName(fields.path);
        }
    }
    if (!node) {
        return false;
    }
    setNode(node);
    return true;
}

e2d::Node* ComRender::nodeFromFile(const std::string& className, const std::string& fullPath,
                                   const std::string& selectedAction)
{
    if (fullPath.empty()) {
        return nullptr;
    }
    const std::string extension = e2d::FileUtils::getInstance()->getFileExtension(fullPath);
    if (className == "CCSprite") {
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

e2d::Node* ComRender::armatureFromFile(const std::string& fullPath, const std::string& /*selectedAction*/)
{
    e2d::log("scene armature '%s': armatures are not read by this build", fullPath.c_str());
    return nullptr;
}

} // namespace studio
