#pragma once
// Maps a key (as a rule the full path of an image file) to the Texture2D made
// from it, so every node naming the same file shares one GPU texture. Loads
// synchronously, or on one loader thread of its own whose decoded images are
// turned into textures on the main thread by a per-frame poll that is
// scheduled only while requests are outstanding.
//
// Threads: every public operation runs on the main thread. The loader thread
// touches only the request queue, the finished queue, the quit flag and the
// requests it holds; it never touches the texture map, GL or a node.

#include "base/Ref.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace e2d {

class Scheduler;

class TextureCache : public Ref {
public:
    TextureCache();
    // Joins the loader when it still runs; requests not yet delivered are
    // dropped without their callbacks.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The cache keeps the reference; the caller gets none. Null when the file
    // is missing (one line names it, while FileUtils::isPopupNotify is on),
    // does not decode or the texture does not initialise.
    Texture2D* addImage(const std::string& filepath);
    Texture2D* addImage(Image* image, const std::string& key);

    // True when a request was queued; false when the callback already ran
    // (with the cached texture, or with null for a missing file or after
    // waitForQuit).
    virtual bool addImageAsync(const std::string& filepath, const std::function<void(Texture2D*)>& callback);
    bool addImageAsync(const std::string& filepath, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    bool reloadTexture(const std::string& fileName);
    void removeAllTextures();
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    std::string getTextureFilePath(Texture2D* texture) const;
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);

    // Stops and joins the loader. Requests it had not taken are delivered as
    // failures by the next poll; later asynchronous requests fail at once.
    void waitForQuit();

    std::string getCachedTextureInfo() const;

    static void setETC1AlphaFileSuffix(const std::string& suffix);
    static std::string getETC1AlphaFileSuffix();

    // Requests submitted and not yet delivered.
    int getOutstandingCount() const { return _asyncRefCount; }
    // Whether the delivery poll is on the scheduler.
    bool isDeliveryScheduled() const;

private:
    struct AsyncLoadRequest {
        std::string filename;
        std::function<void(Texture2D*)> callback;
        std::string callbackKey;
        Image image;
        Image imageAlpha;
        Texture2D::PixelFormat pixelFormat = Texture2D::PixelFormat::AUTO;
        // The companion suffix as it was at submission, so the loader never
        // reads the class-wide setting.
        std::string alphaSuffix;
        bool loadSuccess = false;
    };

    void loadImage();
    void addImageAsyncCallBack(float dt);
    // The Texture2D for one delivered request (null on failure), cached.
    Texture2D* textureForFinishedRequest(AsyncLoadRequest* request);
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);
    Scheduler* scheduler() const;

    std::thread* _loadingThread = nullptr;
    // Main thread only: every request from submission to delivery, oldest first.
    std::deque<AsyncLoadRequest*> _requestQueue;
    // Guarded by _requestMutex: requests waiting for the loader.
    std::deque<AsyncLoadRequest*> _asyncStructQueue;
    // Guarded by _responseMutex: requests the loader has finished.
    std::deque<AsyncLoadRequest*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    // The loader waits on it, under _requestMutex, for a request or quit.
    std::condition_variable _sleepCondition;
    std::atomic<bool> _needQuit{false};
    // Set once waitForQuit has run: no loader will take requests again.
    bool _loaderStopped = false;
    int _asyncRefCount = 0;
    bool _pollScheduled = false;
    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace e2d
