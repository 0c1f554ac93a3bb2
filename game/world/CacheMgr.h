#pragma once
// The game's layer over the engine texture and sprite-frame caches: loads
// textures at once or on the loader thread, keeps chosen textures and frame
// sets alive by holding a reference, and tells requesters when an
// asynchronous load finishes through LoadEvents they can disarm.
//
// Main thread only: the engine cache decodes on its loader thread and
// delivers completions on the main thread; no locks here.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class SpriteFrame;
class SpriteFrameCache;
class Texture2D;
class TextureCache;

class LoadEvent;

class CacheMgr {
public:
    using TextureCallback = std::function<void(Texture2D*)>;

    static CacheMgr* getInstance();
    static void destoryInstance();
    // The engine caches the next getInstance binds to (tests and tools);
    // null means the director's texture cache and the shared frame cache.
    static void setEngineCaches(TextureCache* textures, SpriteFrameCache* frames);

    CacheMgr(TextureCache* textures, SpriteFrameCache* frames);
    virtual ~CacheMgr();
    CacheMgr(const CacheMgr&) = delete;
    CacheMgr& operator=(const CacheMgr&) = delete;

    Texture2D* getTextureForKey(const std::string& key) const;
    Texture2D* addImage(const std::string& path, bool keep = false);
    // Null when the texture was already there (callback ran), nothing was
    // queued, or no callback was given. The caller arms the event.
    LoadEvent* addImageAsync(const std::string& path, TextureCallback callback, bool keep);
    virtual void unbindImageAsync(const std::string& path);
    bool haveCallBack(const std::string& path) const;
    void removeTextureForKey(const std::string& key);
    void removeUnusedTextures();

    void addSpriteFrames(const std::string& plist, const std::string& textureFile, bool keep = false);
    bool isFramesLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeUnusedSpriteFrames();
    void removeAllFrames();

    size_t getKeptTextureCount() const { return _keptTextures.size(); }
    size_t getPendingEventCount(const std::string& path) const;

private:
    void onLoaded(const std::string& path, bool keep, Texture2D* texture);
    void keepTexture(const std::string& path, Texture2D* texture);
    void removePlainSheet(const std::string& plist);

    TextureCache* _textures;
    SpriteFrameCache* _frames;
    std::unordered_map<std::string, Texture2D*> _keptTextures;
    // Each event holds one reference from its list.
    std::unordered_map<std::string, std::vector<LoadEvent*>> _pendingLoads;
    // Each frame holds one reference from its set.
    std::unordered_map<std::string, std::unordered_map<std::string, SpriteFrame*>> _keptFrameSets;
    std::unordered_map<std::string, std::vector<std::string>> _plainFrameSets;
};

} // namespace e2d
