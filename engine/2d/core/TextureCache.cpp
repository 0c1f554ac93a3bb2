/*
 * Keeps one texture per key, normally the full path of its image file, and loads images either at
 * once or on a background thread. An asynchronous request goes from addImageAsync to loadImage,
 * which only decodes, and back to addImageAsyncCallBack, a scheduled poll that makes the texture,
 * caches it and runs the callback. The two hand-over queues each have a mutex; _requestQueue and
 * _textures have none, as the loader thread never touches them. The map owns one reference to each
 * texture, released on removal. waitForQuit ends the loader for good.
 */
#include "2d/core/TextureCache.h"

#include "2d/sprites/NinePatchImageParser.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace e2d {

namespace {

std::string& textureCacheAlphaSuffix()
{
    // One suffix shared by all caches. Asynchronous requests copy it when they are submitted, so a
    // later change does not reach those already queued, and the loader thread never reads this
    // string.
    static std::string suffix = "@alpha";
    return suffix;
}

// Images are reference counted, so the smart pointer gives up its reference through release; every
// early return below then drops the image without further code.
struct ImageReleaser {
    void operator()(Image* image) const { image->release(); }
};
using OwnedImage = std::unique_ptr<Image, ImageReleaser>;

// A texture made from an image, or null (released) when it does not initialise.
Texture2D* textureCacheMakeTexture(const Image& image, Texture2D::PixelFormat format, bool explicitFormat)
{
    auto* texture = new Texture2D();
    const bool ok = explicitFormat ? texture->initWithImage(image.getTextureSource(), format)
                                   : texture->initWithImage(image.getTextureSource());
    if (!ok) {
        texture->release();
        return nullptr;
    }
    return texture;
}

} // namespace

TextureCache::TextureCache() = default;

// The loader is joined first, because it may still hold a request pointer and because destroying a
// joinable std::thread ends the program. _requestQueue lists every undelivered request, including
// those waiting in the other two queues, so deleting through it alone frees each one once. Their
// callbacks are not run.
TextureCache::~TextureCache()
{
    if (_loadingThread && _loadingThread->joinable())
        waitForQuit();
    delete _loadingThread;
    if (_pollScheduled) {
        if (Scheduler* s = scheduler())
            s->unschedule(E2D_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
    }
    for (AsyncLoadRequest* request : _requestQueue)
        delete request;
    for (auto& entry : _textures)
        entry.second->release();
}

Scheduler* TextureCache::scheduler() const
{
    return DirectorSeam::scheduler();
}

bool TextureCache::isDeliveryScheduled() const
{
    Scheduler* s = scheduler();
    return s &&
           s->isScheduled(E2D_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), const_cast<TextureCache*>(this));
}

std::string TextureCache::getDescription() const
{
    return StringUtils::format("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix)
{
    textureCacheAlphaSuffix() = suffix;
}
std::string TextureCache::getETC1AlphaFileSuffix()
{
    return textureCacheAlphaSuffix();
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    // Decided by the file name; for other images the texture gets no cap insets.
    if (!NinePatchImageParser::isNinePatchImage(path))
        return;
    NinePatchImageParser parser(image, Rect(0, 0, float(image->getWidth()), float(image->getHeight())), false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return nullptr;
    const std::string fullpath = files->fullPathForFilename(path);
    if (fullpath.empty()) {
        // A miss reports itself unless the caller is only probing.
        if (!path.empty() && files->isPopupNotify())
            log("TextureCache::addImage: no image file \"%s\"", path.c_str());
        // A path that cannot be resolved never reaches the map, so no texture is stored here under
        // an empty key.
        return nullptr;
    }
    auto it = _textures.find(fullpath);
    if (it != _textures.end())
        return it->second;

    OwnedImage image(new Image());
    if (!image->initWithImageFile(fullpath))
        return nullptr;
    Texture2D* texture = textureCacheMakeTexture(*image, Texture2D::PixelFormat::AUTO, false);
    if (!texture) {
        log("TextureCache: \"%s\" decoded but its texture did not initialise", fullpath.c_str());
        return nullptr;
    }
    // The map takes over the reference from creation without a retain, which is why each removal
    // releases exactly once. The returned pointer is borrowed: a caller that keeps it must retain
    // it.
    _textures.emplace(fullpath, texture);

    // The companion is looked up under the name as given, not the full path.
    const std::string suffix = textureCacheAlphaSuffix();
    // The companion is optional: if it is missing or does not decode, the colour texture is still
    // cached and returned.
    if (image->getFileType() == Image::Format::ETC && !suffix.empty() && files->isFileExist(path + suffix)) {
        OwnedImage alpha(new Image());
        if (alpha->initWithImageFile(path + suffix)) {
            if (Texture2D* alphaTexture = textureCacheMakeTexture(*alpha, Texture2D::PixelFormat::AUTO, false)) {
                texture->setAlphaTexture(alphaTexture);
                // Drops the creation reference once the alpha texture has been handed to the
                // colour texture.
                alphaTexture->release();
            }
        }
    }
    parseNinePatchImage(image.get(), texture, path);
    return texture;
}

// The key is used as given and not resolved to a path. The cache is asked before the image is
// checked, so a null image still returns a texture already stored under that key.
Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    auto it = _textures.find(key);
    if (it != _textures.end())
        return it->second;
    if (!image)
        return nullptr;
    Texture2D* texture = textureCacheMakeTexture(*image, Texture2D::PixelFormat::AUTO, false);
    if (!texture)
        return nullptr;
    _textures.emplace(key, texture);
    return texture;
}

bool TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    // The path as the caller wrote it serves as callback key, so unbindImageAsync must be given
    // the same spelling, not the full path.
    return addImageAsync(path, callback, path);
}

// Returns true only when the request was queued. On false the callback has already run inside this
// call, with the cached texture or with null, so callers must be ready for it before the function
// returns.
bool TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullpath = files ? files->fullPathForFilename(path) : std::string();
    auto it = _textures.find(fullpath);
    if (!fullpath.empty() && it != _textures.end() && it->second) {
        if (callback)
            callback(it->second);
        return false;
    }
    // A non-empty full path implies that files is not null, so the short circuit protects the call
    // on the right.
    if (fullpath.empty() || !files->isFileExist(fullpath)) {
        if (callback)
            callback(nullptr);
        return false;
    }
    if (_loaderStopped) {
        log("TextureCache: \"%s\" requested after the loader stopped", path.c_str());
        if (callback)
            callback(nullptr);
        return false;
    }
    Scheduler* poll = scheduler();
    if (!poll) {
        log("TextureCache: no scheduler to deliver \"%s\"; loading it asynchronously is refused", path.c_str());
        if (callback)
            callback(nullptr);
        return false;
    }
    // The thread starts with the first request that needs it and then serves all later ones.
    if (!_loadingThread) {
        _needQuit = false;
        _loadingThread = new std::thread(&TextureCache::loadImage, this);
    }
    // _asyncRefCount counts requests submitted but not yet delivered. The poll is scheduled when
    // it leaves zero and taken off when a delivery run ends at zero, so an idle cache costs
    // nothing per frame.
    if (_asyncRefCount == 0) {
        poll->schedule(E2D_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0, false);
        _pollScheduled = true;
    }
    ++_asyncRefCount;

    auto* request = new AsyncLoadRequest();
    request->filename = fullpath;
    request->callback = callback;
    request->callbackKey = callbackKey;
    // Format and suffix are fixed at submission, so changing the defaults while the file is being
    // decoded does not affect this request.
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    request->alphaSuffix = textureCacheAlphaSuffix();

    // Both queues hold the same pointer. This one keeps the request reachable for unbinding and
    // for the destructor while the loader works on it.
    _requestQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _asyncStructQueue.push_back(request);
    }
    _sleepCondition.notify_one();
    return true;
}

// Runs on the loader thread and stops at decoding: textures and callbacks are left to the poll.
// The mutex is held just to take a request, so submitting does not wait for a decode. Quit is
// tested before the queue, so requests still waiting stay there for waitForQuit to collect.
void TextureCache::loadImage()
{
    FileUtils* files = FileUtils::getInstance();
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            // Waiting under the same mutex the producer pushes under means a
            // request or a quit cannot slip in between the look and the sleep.
            std::unique_lock<std::mutex> lock(_requestMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit.load() || !_asyncStructQueue.empty(); });
            if (_needQuit.load())
                return;
            request = _asyncStructQueue.front();
            _asyncStructQueue.pop_front();
        }
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        const std::string& suffix = request->alphaSuffix;
        // Here the suffix goes onto the resolved full path, whereas the synchronous load adds it
        // to the name as given.
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC && !suffix.empty() && files &&
            files->isFileExist(request->filename + suffix))
            request->imageAlpha.initWithImageFileThreadSafe(request->filename + suffix);
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

// Looks in the cache before it looks at the decode result. If the same file was requested twice,
// both are decoded, but the first delivery creates the texture and the second finds it here and
// drops its own image. A failed decode likewise still yields a texture that was cached in the
// meantime.
Texture2D* TextureCache::textureForFinishedRequest(AsyncLoadRequest* request)
{
    auto it = _textures.find(request->filename);
    if (it != _textures.end())
        return it->second;
    if (!request->loadSuccess)
        return nullptr;
    Texture2D* texture = textureCacheMakeTexture(request->image, request->pixelFormat, true);
    if (!texture) {
        log("TextureCache: \"%s\" decoded but its texture did not initialise", request->filename.c_str());
        return nullptr;
    }
    parseNinePatchImage(&request->image, texture, request->filename);
    _textures.emplace(request->filename, texture);
    // Outlives the frame even when the callback removes it from the cache.
    texture->retain();
    texture->autorelease();
    // The alpha image is filled in by the loader only when a companion file was found, so its file
    // type tells whether there is one to upload.
    if (request->imageAlpha.getFileType() == Image::Format::ETC) {
        if (Texture2D* alpha = textureCacheMakeTexture(request->imageAlpha, request->pixelFormat, true)) {
            texture->setAlphaTexture(alpha);
            alpha->release();
        }
    }
    return texture;
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            // Locked for the pop only: the callback below may take time or submit new requests,
            // and the loader must be able to add results meanwhile.
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One loader and two FIFO queues keep deliveries in request order.
        if (!_requestQueue.empty() && _requestQueue.front() == request)
            _requestQueue.pop_front();
        else
            _requestQueue.erase(std::find(_requestQueue.begin(), _requestQueue.end(), request));
        // Must come before the delete below, since it reads the request's images and file name.
        Texture2D* texture = textureForFinishedRequest(request);
        // The callback may submit or unbind, so it runs with the request
        // already out of every list.
        std::function<void(Texture2D*)> callback = std::move(request->callback);
        delete request;
        // Lowered before the callback so that a new submission counts correctly. If the last
        // request's callback submits another, the count goes 1, 0, 1 and the test after the loop
        // leaves the poll running.
        --_asyncRefCount;
        if (callback)
            callback(texture);
    }
    if (_asyncRefCount == 0 && _pollScheduled) {
        if (Scheduler* s = scheduler())
            s->unschedule(E2D_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
        _pollScheduled = false;
    }
}

// Silences every pending request with this key without cancelling it: the file is still decoded
// and its texture still enters the cache. No lock is needed because the loader does not read the
// callback.
void TextureCache::unbindImageAsync(const std::string& callbackKey)
{
    for (AsyncLoadRequest* request : _requestQueue)
        if (request->callbackKey == callbackKey)
            request->callback = nullptr;
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncLoadRequest* request : _requestQueue)
        request->callback = nullptr;
}

// Tries the key literally first, which finds textures stored under a caller's own key, and only
// then as a file name resolved to its full path.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        FileUtils* files = FileUtils::getInstance();
        if (files)
            it = _textures.find(files->fullPathForFilename(key));
    }
    return it == _textures.end() ? nullptr : it->second;
}

bool TextureCache::reloadTexture(const std::string& fileName)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullpath = files ? files->fullPathForFilename(fileName) : std::string();
    if (fullpath.empty())
        return false;
    auto it = _textures.find(fullpath);
    // A file that is not cached yet is simply loaded.
    if (it == _textures.end())
        return addImage(fullpath) != nullptr;
    OwnedImage image(new Image());
    if (!image->initWithImageFile(fullpath))
        return false;
    // The existing texture object is refilled in place, so everyone holding the pointer gets the
    // new content and the map entry stays as it is.
    return it->second->initWithImage(image->getTextureSource());
}

void TextureCache::removeAllTextures()
{
    // Gives up the cache's references only; a texture retained elsewhere lives on but is no longer
    // found here.
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means that only the cache holds the texture. One just delivered
        // asynchronously stands at 2 until its autorelease takes effect, so it survives a call
        // made from its own callback.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture)
        return;
    // The map is keyed by path, so finding an entry by its texture takes a walk through all of
    // them.
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        FileUtils* files = FileUtils::getInstance();
        if (files)
            it = _textures.find(files->fullPathForFilename(key));
    }
    if (it != _textures.end()) {
        it->second->release();
        _textures.erase(it);
    }
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& entry : _textures)
        if (entry.second == texture)
            return entry.first;
    return "";
}

// Loads the image named dstName into the texture stored under srcName and moves the entry to the
// new key. Holders of the texture keep their pointer and see the new content. If the source is not
// cached or the new image does not load, nothing changes.
void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName)
{
    FileUtils* files = FileUtils::getInstance();
    auto it = _textures.find(srcName);
    if (it == _textures.end() && files)
        it = _textures.find(files->fullPathForFilename(srcName));
    if (it == _textures.end())
        return;
    const std::string dstFullPath = files ? files->fullPathForFilename(dstName) : std::string();
    OwnedImage image(new Image());
    if (!image->initWithImageFile(dstName))
        return;
    Texture2D* texture = it->second;
    texture->initWithImage(image->getTextureSource());
    // Both names resolve to the same entry, so refreshing the content was all there was to do.
    // Going on would release the very texture being renamed as the one in the way.
    if (it->first == dstFullPath)
        return;
    // A texture already under the new key gives way, so no reference is lost.
    auto existing = _textures.find(dstFullPath);
    if (existing != _textures.end()) {
        existing->second->release();
        _textures.erase(existing);
    }
    // No release here: the reference moves with the pointer, saved above, to the new entry.
    _textures.erase(it);
    _textures.emplace(dstFullPath, texture);
}

// Blocks until the loader has finished the image it is working on, if any. Afterwards
// addImageAsync still serves cached textures but answers other requests with null. The requests
// handed back below are delivered by the poll, not from here.
void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread && _loadingThread->joinable())
        _loadingThread->join();
    _loaderStopped = true;
    // Whatever the loader never took is handed back as failed, in order
    // behind what it finished, so no callback is left waiting.
    std::deque<AsyncLoadRequest*> untaken;
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        untaken.swap(_asyncStructQueue);
    }
    for (AsyncLoadRequest* request : untaken) {
        // With this flag false the delivery reports null, unless the file has entered the cache by
        // another way.
        request->loadSuccess = false;
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    char buffer[4096];
    std::uint32_t count = 0;
    std::uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        std::memset(buffer, 0, sizeof(buffer));
        Texture2D* texture = entry.second;
        const std::uint32_t bpp = texture->getBitsPerPixelForFormat();
        // Sizes are worked out in bits and shifted: by 3 for bytes, by 13 for kilobytes. A 256 x
        // 256 texture at 32 bpp has 2097152 bits, which is 262144 bytes or 256 KB.
        const std::uint32_t bits =
            std::uint32_t(texture->getPixelsWide()) * bpp * std::uint32_t(texture->getPixelsHigh());
        totalBytes += bits >> 3;
        ++count;
        std::snprintf(
            buffer, sizeof(buffer) - 1, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
            static_cast<unsigned long>(texture->getReferenceCount()), static_cast<unsigned long>(texture->getName()),
            static_cast<unsigned long>(texture->getPixelsWide()), static_cast<unsigned long>(texture->getPixelsHigh()),
            static_cast<long>(bpp), static_cast<unsigned long>(bits >> 13));
        info += buffer;
    }
    // The total is summed in bytes and shifted once at the end, so it can exceed the sum of the
    // rounded-down KB figures in the lines above.
    std::snprintf(buffer, sizeof(buffer) - 1, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(count), static_cast<unsigned long>(totalBytes >> 10),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    info += buffer;
    return info;
}

} // namespace e2d
