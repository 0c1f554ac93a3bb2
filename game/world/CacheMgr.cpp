#include "world/CacheMgr.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "world/LoadEvent.h"

namespace {
CacheMgr* gCacheMgr = nullptr;
e2d::TextureCache* gCacheMgrTextures = nullptr;
e2d::SpriteFrameCache* gCacheMgrFrames = nullptr;
} // namespace

CacheMgr* CacheMgr::getInstance()
{
    if (!gCacheMgr) {
        e2d::TextureCache* textures = gCacheMgrTextures;
        if (!textures)
            textures = e2d::Director::getInstance()->getTextureCache();
        e2d::SpriteFrameCache* frames = gCacheMgrFrames ? gCacheMgrFrames : e2d::SpriteFrameCache::getInstance();
        gCacheMgr = new CacheMgr(textures, frames);
    }
    return gCacheMgr;
}

void CacheMgr::destoryInstance()
{
    delete gCacheMgr;
    gCacheMgr = nullptr;
}

void CacheMgr::setEngineCaches(e2d::TextureCache* textures, e2d::SpriteFrameCache* frames)
{
    gCacheMgrTextures = textures;
    gCacheMgrFrames = frames;
}

CacheMgr::CacheMgr(e2d::TextureCache* textures, e2d::SpriteFrameCache* frames) : textures_(textures), frames_(frames) {}

CacheMgr::~CacheMgr()
{
    for (auto& entry : keptTextures_)
        entry.second->release();
    keptTextures_.clear();
    if (textures_)
        textures_->unbindAllImageAsync();
    for (auto& entry : pendingLoads_)
        for (LoadEvent* event : entry.second)
            event->release();
    pendingLoads_.clear();
    for (auto& set : keptFrameSets_)
        for (auto& frame : set.second)
            frame.second->release();
    keptFrameSets_.clear();
    plainFrameSets_.clear();
}

e2d::Texture2D* CacheMgr::getTextureForKey(const std::string& key) const
{
    auto it = keptTextures_.find(key);
    if (it != keptTextures_.end())
        return it->second;
    return textures_ ? textures_->getTextureForKey(key) : nullptr;
}

void CacheMgr::keepTexture(const std::string& path, e2d::Texture2D* texture)
{
    auto it = keptTextures_.find(path);
    if (it != keptTextures_.end()) {
        // A second completion for the same path must not take a second
        // reference that nothing would ever drop.
        if (it->second == texture)
            return;
        it->second->release();
    }
    texture->retain();
    keptTextures_[path] = texture;
}

e2d::Texture2D* CacheMgr::addImage(const std::string& path, bool keep)
{
    if (e2d::Texture2D* existing = getTextureForKey(path))
        return existing;
    if (!textures_)
        return nullptr;
    e2d::Texture2D* texture = textures_->addImage(path);
    if (texture && keep)
        keepTexture(path, texture);
    return texture;
}

LoadEvent* CacheMgr::addImageAsync(const std::string& path, TextureCallback callback, bool keep)
{
    if (e2d::Texture2D* existing = getTextureForKey(path)) {
        if (callback)
            callback(existing);
        return nullptr;
    }
    if (!textures_)
        return nullptr;
    // Keyed by the path so that unbindImageAsync can drop exactly these.
    const bool queued = textures_->addImageAsync(
        path, [this, path, keep](e2d::Texture2D* texture) { onLoaded(path, keep, texture); }, path);
    if (!queued || !callback)
        return nullptr;
    LoadEvent* event = LoadEvent::create(path, std::move(callback));
    event->retain();
    pendingLoads_[path].push_back(event);
    return event;
}

void CacheMgr::onLoaded(const std::string& path, bool keep, e2d::Texture2D* texture)
{
    if (keep && texture)
        keepTexture(path, texture);
    auto it = pendingLoads_.find(path);
    if (it == pendingLoads_.end())
        return;
    // Taken out before firing: a callback that asks for the same path again
    // (an immediate failure re-enters here) finds no list, and each event
    // fires at most once.
    std::vector<LoadEvent*> events = std::move(it->second);
    pendingLoads_.erase(it);
    for (LoadEvent* event : events)
        event->fire(texture);
    for (LoadEvent* event : events)
        event->release();
}

void CacheMgr::unbindImageAsync(const std::string& path)
{
    if (pendingLoads_.empty())
        return;
    auto it = pendingLoads_.find(path);
    if (it == pendingLoads_.end())
        return;
    if (textures_)
        textures_->unbindImageAsync(path);
    std::vector<LoadEvent*> events = std::move(it->second);
    pendingLoads_.erase(it);
    for (LoadEvent* event : events)
        event->release();
}

bool CacheMgr::haveCallBack(const std::string& path) const
{
    return pendingLoads_.count(path) != 0;
}

size_t CacheMgr::getPendingEventCount(const std::string& path) const
{
    auto it = pendingLoads_.find(path);
    return it == pendingLoads_.end() ? 0 : it->second.size();
}

void CacheMgr::removeTextureForKey(const std::string& key)
{
    auto it = keptTextures_.find(key);
    if (it == keptTextures_.end())
        return;
    it->second->release();
    keptTextures_.erase(it);
}

void CacheMgr::removeUnusedTextures()
{
    for (auto it = keptTextures_.begin(); it != keptTextures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = keptTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

void CacheMgr::addSpriteFrames(const std::string& plist, const std::string& textureFile, bool keep)
{
    if (!frames_)
        return;
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    e2d::ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plist));
    auto framesEntry = dict.find("frames");
    if (framesEntry == dict.end() || framesEntry->second.getType() != e2d::Value::Type::MAP) {
        e2d::log("CacheMgr: sheet %s refused: no frames dictionary", plist.c_str());
        return;
    }
    std::vector<std::string> names;
    for (const auto& frame : framesEntry->second.asValueMap())
        names.push_back(frame.first);
    frames_->addSpriteFramesWithDictionary(dict, textureFile);
    if (keep) {
        auto& set = keptFrameSets_[plist];
        for (const std::string& name : names) {
            e2d::SpriteFrame* frame = frames_->getSpriteFrameByName(name);
            if (!frame)
                continue;
            frame->retain();
            auto old = set.find(name);
            if (old != set.end())
                old->second->release();
            set[name] = frame;
        }
    } else {
        auto& list = plainFrameSets_[plist];
        list.insert(list.end(), names.begin(), names.end());
    }
}

bool CacheMgr::isFramesLoaded(const std::string& plist) const
{
    return keptFrameSets_.count(plist) != 0;
}

void CacheMgr::removePlainSheet(const std::string& plist)
{
    auto it = plainFrameSets_.find(plist);
    if (it == plainFrameSets_.end())
        return;
    if (frames_)
        for (const std::string& name : it->second)
            frames_->removeSpriteFrameByName(name);
    plainFrameSets_.erase(it);
}

void CacheMgr::removeSpriteFramesFromFile(const std::string& plist)
{
    auto kept = keptFrameSets_.find(plist);
    if (kept != keptFrameSets_.end()) {
        for (auto& frame : kept->second)
            frame.second->release();
        keptFrameSets_.erase(kept);
    }
    removePlainSheet(plist);
}

void CacheMgr::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    for (const auto& sheet : plainFrameSets_) {
        bool allUnused = true;
        for (const std::string& name : sheet.second) {
            e2d::SpriteFrame* frame = frames_ ? frames_->getSpriteFrameByName(name) : nullptr;
            if (frame && frame->getReferenceCount() != 1) {
                allUnused = false;
                break;
            }
        }
        if (allUnused)
            unused.push_back(sheet.first);
    }
    for (const std::string& plist : unused)
        removePlainSheet(plist);
}

void CacheMgr::removeAllFrames()
{
    for (auto& set : keptFrameSets_)
        for (auto& frame : set.second)
            frame.second->release();
    keptFrameSets_.clear();
    std::vector<std::string> sheets;
    for (const auto& sheet : plainFrameSets_)
        sheets.push_back(sheet.first);
    for (const std::string& plist : sheets)
        removePlainSheet(plist);
}
