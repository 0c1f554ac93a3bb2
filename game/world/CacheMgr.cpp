/*
 * Puts one owned reference behind each kept texture and frame: the map entry holds the retain, and
 * whatever removes the entry gives it back. Lookups try the kept textures first and the engine
 * cache second, and a load starts only when both miss. An asynchronous load files its event under
 * the path; onLoaded later keeps the texture, takes the list out and fires it. Sheets are recorded
 * either as kept frames, held here, or as plain name lists, which hold nothing and only say what
 * to remove from the engine cache.
 */
#include "world/CacheMgr.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "world/LoadEvent.h"

namespace e2d {

namespace {
CacheMgr* s_cacheMgr = nullptr;
// Overrides read only when getInstance builds the object; they are not retained here.
TextureCache* s_cacheMgrTextures = nullptr;
SpriteFrameCache* s_cacheMgrFrames = nullptr;
} // namespace

CacheMgr* CacheMgr::getInstance()
{
    if (!s_cacheMgr) {
        TextureCache* textures = s_cacheMgrTextures;
        // Each cache falls back separately, so overriding one leaves the other at the engine's
        // default.
        if (!textures)
            textures = Director::getInstance()->getTextureCache();
        SpriteFrameCache* frames = s_cacheMgrFrames ? s_cacheMgrFrames : SpriteFrameCache::getInstance();
        s_cacheMgr = new CacheMgr(textures, frames);
    }
    return s_cacheMgr;
}

void CacheMgr::destoryInstance()
{
    delete s_cacheMgr;
    s_cacheMgr = nullptr;
}

// An instance that already exists keeps the caches it was built with, so call destoryInstance
// first for a new pair to take effect.
void CacheMgr::setEngineCaches(TextureCache* textures, SpriteFrameCache* frames)
{
    s_cacheMgrTextures = textures;
    s_cacheMgrFrames = frames;
}

CacheMgr::CacheMgr(TextureCache* textures, SpriteFrameCache* frames) : _textures(textures), _frames(frames) {}

CacheMgr::~CacheMgr()
{
    for (auto& entry : _keptTextures)
        entry.second->release();
    _keptTextures.clear();
    // Queued completions capture this, so they must be unbound before the object goes, or a late
    // one would run onLoaded on freed memory.
    if (_textures)
        _textures->unbindAllImageAsync();
    for (auto& entry : _pendingLoads)
        for (LoadEvent* event : entry.second)
            event->release();
    _pendingLoads.clear();
    for (auto& set : _keptFrameSets)
        for (auto& frame : set.second)
            frame.second->release();
    _keptFrameSets.clear();
    // Plain sheets own no references; their frames stay in the engine cache.
    _plainFrameSets.clear();
}

Texture2D* CacheMgr::getTextureForKey(const std::string& key) const
{
    auto it = _keptTextures.find(key);
    if (it != _keptTextures.end())
        return it->second;
    return _textures ? _textures->getTextureForKey(key) : nullptr;
}

void CacheMgr::keepTexture(const std::string& path, Texture2D* texture)
{
    auto it = _keptTextures.find(path);
    if (it != _keptTextures.end()) {
        // A second completion for the same path must not take a second
        // reference that nothing would ever drop.
        if (it->second == texture)
            return;
        // A different texture under the same path replaces the old one, whose reference is given
        // back here.
        it->second->release();
    }
    texture->retain();
    _keptTextures[path] = texture;
}

Texture2D* CacheMgr::addImage(const std::string& path, bool keep)
{
    // A texture found in either place is returned as it stands; keep acts only on a fresh load.
    if (Texture2D* existing = getTextureForKey(path))
        return existing;
    if (!_textures)
        return nullptr;
    Texture2D* texture = _textures->addImage(path);
    if (texture && keep)
        keepTexture(path, texture);
    return texture;
}

LoadEvent* CacheMgr::addImageAsync(const std::string& path, TextureCallback callback, bool keep)
{
    if (Texture2D* existing = getTextureForKey(path)) {
        // The callback runs inside this call, before the caller gets its null back.
        if (callback)
            callback(existing);
        return nullptr;
    }
    if (!_textures)
        return nullptr;
    // Keyed by the path so that unbindImageAsync can drop exactly these.
    const bool queued = _textures->addImageAsync(
        path, [this, path, keep](Texture2D* texture) { onLoaded(path, keep, texture); }, path);
    // Without a callback there is no one to notify, but a queued load still runs and onLoaded
    // still applies keep.
    if (!queued || !callback)
        return nullptr;
    LoadEvent* event = LoadEvent::create(path, std::move(callback));
    // The event comes autoreleased; this second reference belongs to the list and is dropped by
    // onLoaded, unbindImageAsync or the destructor.
    event->retain();
    _pendingLoads[path].push_back(event);
    return event;
}

void CacheMgr::onLoaded(const std::string& path, bool keep, Texture2D* texture)
{
    // Kept before the events fire, so a callback that looks the path up already finds it held. A
    // null texture is not kept but is still passed to the events.
    if (keep && texture)
        keepTexture(path, texture);
    auto it = _pendingLoads.find(path);
    if (it == _pendingLoads.end())
        return;
    // Taken out before firing: a callback that asks for the same path again
    // (an immediate failure re-enters here) finds no list, and each event
    // fires at most once.
    std::vector<LoadEvent*> events = std::move(it->second);
    _pendingLoads.erase(it);
    for (LoadEvent* event : events)
        event->fire(texture);
    for (LoadEvent* event : events)
        event->release();
}

void CacheMgr::unbindImageAsync(const std::string& path)
{
    if (_pendingLoads.empty())
        return;
    auto it = _pendingLoads.find(path);
    if (it == _pendingLoads.end())
        return;
    if (_textures)
        _textures->unbindImageAsync(path);
    // These events are released without firing, so their requesters get no notice of the
    // cancellation.
    std::vector<LoadEvent*> events = std::move(it->second);
    _pendingLoads.erase(it);
    for (LoadEvent* event : events)
        event->release();
}

bool CacheMgr::haveCallBack(const std::string& path) const
{
    // An entry exists only while at least one event waits, because lists are created with their
    // first event and erased whole.
    return _pendingLoads.count(path) != 0;
}

size_t CacheMgr::getPendingEventCount(const std::string& path) const
{
    auto it = _pendingLoads.find(path);
    return it == _pendingLoads.end() ? 0 : it->second.size();
}

// Gives up this layer's hold only; the engine cache is not asked to drop the texture, so
// getTextureForKey may still find it.
void CacheMgr::removeTextureForKey(const std::string& key)
{
    auto it = _keptTextures.find(key);
    if (it == _keptTextures.end())
        return;
    it->second->release();
    _keptTextures.erase(it);
}

void CacheMgr::removeUnusedTextures()
{
    for (auto it = _keptTextures.begin(); it != _keptTextures.end();) {
        // The map itself holds one reference, so a count of 1 means nobody else uses the texture,
        // the engine cache included.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _keptTextures.erase(it);
        } else {
            ++it;
        }
    }
}

void CacheMgr::addSpriteFrames(const std::string& plist, const std::string& textureFile, bool keep)
{
    if (!_frames)
        return;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plist));
    auto framesEntry = dict.find("frames");
    if (framesEntry == dict.end() || framesEntry->second.getType() != Value::Type::MAP) {
        log("CacheMgr: sheet %s refused: no frames dictionary", plist.c_str());
        return;
    }
    // The names are noted because frames are fetched, kept and later removed one by one by name.
    std::vector<std::string> names;
    for (const auto& frame : framesEntry->second.asValueMap())
        names.push_back(frame.first);
    _frames->addSpriteFramesWithDictionary(dict, textureFile);
    if (keep) {
        auto& set = _keptFrameSets[plist];
        for (const std::string& name : names) {
            SpriteFrame* frame = _frames->getSpriteFrameByName(name);
            if (!frame)
                continue;
            // Retained before the old one is released: on a reload both may be the same object,
            // which must not drop to zero in between.
            frame->retain();
            auto old = set.find(name);
            if (old != set.end())
                old->second->release();
            set[name] = frame;
        }
    } else {
        auto& list = _plainFrameSets[plist];
        list.insert(list.end(), names.begin(), names.end());
    }
}

bool CacheMgr::isFramesLoaded(const std::string& plist) const
{
    // True for sheets loaded with keep only; a plain sheet answers false.
    return _keptFrameSets.count(plist) != 0;
}

void CacheMgr::removePlainSheet(const std::string& plist)
{
    auto it = _plainFrameSets.find(plist);
    if (it == _plainFrameSets.end())
        return;
    if (_frames)
        for (const std::string& name : it->second)
            _frames->removeSpriteFrameByName(name);
    _plainFrameSets.erase(it);
}

void CacheMgr::removeSpriteFramesFromFile(const std::string& plist)
{
    auto kept = _keptFrameSets.find(plist);
    if (kept != _keptFrameSets.end()) {
        for (auto& frame : kept->second)
            frame.second->release();
        _keptFrameSets.erase(kept);
    }
    // A sheet loaded once with keep and once without has an entry in both maps, so both are
    // cleared.
    removePlainSheet(plist);
}

void CacheMgr::removeUnusedSpriteFrames()
{
    // Collected first, since removePlainSheet erases from the map this loop walks.
    std::vector<std::string> unused;
    for (const auto& sheet : _plainFrameSets) {
        bool allUnused = true;
        for (const std::string& name : sheet.second) {
            SpriteFrame* frame = _frames ? _frames->getSpriteFrameByName(name) : nullptr;
            // A count of 1 is the engine cache's own reference. One frame in use saves the whole
            // sheet, while a name no longer in the cache counts as unused.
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
    for (auto& set : _keptFrameSets)
        for (auto& frame : set.second)
            frame.second->release();
    _keptFrameSets.clear();
    // The keys are copied for the same reason as in removeUnusedSpriteFrames.
    std::vector<std::string> sheets;
    for (const auto& sheet : _plainFrameSets)
        sheets.push_back(sheet.first);
    for (const std::string& plist : sheets)
        removePlainSheet(plist);
}

} // namespace e2d
