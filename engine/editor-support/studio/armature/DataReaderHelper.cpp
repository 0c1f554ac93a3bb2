/*
 * Reads armature files and hands their content to the decoder for their suffix, either at once or
 * through a loader thread. An asynchronous load reads the file on the calling thread and queues a
 * request; loadLoop decodes it into a context, and onAsyncDataLoaded passes one finished context a
 * frame to finishContext. The counters and the list of loaded paths are used without a lock, so
 * the methods that touch them belong to the main thread, while each of the two queues has its own
 * mutex. Shutdown joins the loader before it goes through the queues.
 */
#include "editor-support/studio/armature/DataReaderHelper.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace studio {

namespace {

DataReaderHelper* s_dataReaderHelper = nullptr;
// Paths exactly as callers gave them; outlives the helper until purge.
std::vector<std::string> s_loadedConfigFiles;

bool isLoadedPath(const std::string& filePath)
{
    return std::find(s_loadedConfigFiles.begin(), s_loadedConfigFiles.end(), filePath) != s_loadedConfigFiles.end();
}

} // namespace

// Gives back the one reference the context holds on each decoded object, so the manager must have
// taken its own by then. The request is deleted here too, but its target is not released:
// finishContext or the helper's destructor does that.
DecodeContext::~DecodeContext()
{
    for (ArmatureData* data : armatures) {
        data->release();
    }
    for (AnimationData* data : animations) {
        data->release();
    }
    for (TextureData* data : textures) {
        data->release();
    }
    for (e2d::Ref* data : discarded) {
        data->release();
    }
    delete request;
}

DataReaderHelper* DataReaderHelper::getInstance()
{
    if (!s_dataReaderHelper) {
        s_dataReaderHelper = new (std::nothrow) DataReaderHelper();
    }
    return s_dataReaderHelper;
}

void DataReaderHelper::purge()
{
    s_loadedConfigFiles.clear();
    if (s_dataReaderHelper) {
        s_dataReaderHelper->release();
        s_dataReaderHelper = nullptr;
    }
}

bool DataReaderHelper::isLoaded(const std::string& filePath)
{
    return isLoadedPath(filePath);
}

DataReaderHelper::~DataReaderHelper()
{
    // The loader is joined first, because the queues below are then read without their locks.
    stopLoader();
    if (_scheduled && e2d::Director::hasInstance()) {
        e2d::Director::getInstance()->getScheduler()->unschedule(
            static_cast<e2d::SEL_SCHEDULE>(&DataReaderHelper::onAsyncDataLoaded), this);
    }
    // Requests the loader never took or the main thread never collected:
    // their targets were retained when they were queued.
    for (auto& request : _requestQueue) {
        if (request->target) {
            request->target->release();
        }
    }
    for (auto& context : _resultQueue) {
        if (context->request && context->request->target) {
            context->request->target->release();
        }
    }
}

// Does not cancel queued work: loadLoop leaves only once the request queue is empty, so the join
// waits until the remaining requests are decoded.
void DataReaderHelper::stopLoader()
{
    if (!_loaderThread) {
        return;
    }
    {
        // Setting the flag under the mutex keeps the loader from testing it just before the change
        // and then sleeping through the notification.
        std::lock_guard<std::mutex> lock(_sleepMutex);
        _quitRequested = true;
    }
    _sleepCondition.notify_one();
    _loaderThread->join();
    _loaderThread.reset();
}

ConfigKind DataReaderHelper::kindOf(const std::string& filePath)
{
    const std::string suffix = e2d::FileUtils::getInstance()->getFileExtension(filePath);
    if (suffix == ".xml") {
        return CONFIG_XML;
    }
    if (suffix == ".json" || suffix == ".exportjson") {
        return CONFIG_JSON;
    }
    if (suffix == ".csb") {
        return CONFIG_BINARY;
    }
    return CONFIG_UNKNOWN;
}

// Keeps the slash so that names can be appended directly: "ui/hero.json" gives "ui/", and
// "hero.json" gives an empty folder.
std::string DataReaderHelper::baseFolderOf(const std::string& filePath)
{
    const std::size_t slash = filePath.rfind('/');
    return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

// Checks the size first, so that an oversized file is turned away without reading it, and again
// afterwards because the file may change in between. A file of exactly 33554432 bytes still
// passes.
bool DataReaderHelper::readContent(const std::string& filePath, ConfigKind kind, std::string* content)
{
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    std::lock_guard<std::mutex> lock(_fileMutex);
    const std::string fullPath = files->fullPathForFilename(filePath);
    const std::int64_t size = fullPath.empty() ? -1 : files->getFileSize(fullPath);
    if (size < 0) {
        e2d::log("armature file %s: cannot be read", filePath.c_str());
        return false;
    }
    if (size > kMaxFileSize) {
        e2d::log("armature file %s: %lld bytes exceed the %lld-byte limit", filePath.c_str(),
                 static_cast<long long>(size), static_cast<long long>(kMaxFileSize));
        return false;
    }
    if (kind == CONFIG_BINARY) {
        const e2d::Data data = files->getDataFromFile(fullPath);
        content->assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<std::size_t>(data.getSize()));
    } else {
        *content = files->getStringFromFile(fullPath);
    }
    if (content->size() > static_cast<std::size_t>(kMaxFileSize)) {
        e2d::log("armature file %s: grew beyond the size limit while read", filePath.c_str());
        content->clear();
        return false;
    }
    return true;
}

void DataReaderHelper::decode(ConfigKind kind, const std::string& content, DecodeContext* context)
{
    switch (kind) {
    case CONFIG_XML:
        addDataFromXml(content, context);
        break;
    case CONFIG_JSON:
        addDataFromJson(content, context);
        break;
    case CONFIG_BINARY:
        addDataFromBinary(content, context);
        break;
    case CONFIG_UNKNOWN:
        e2d::log("armature file %s: unknown suffix, nothing loaded", context->filePath.c_str());
        break;
    }
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    if (isLoadedPath(filePath)) {
        return;
    }
    // Recorded before reading, so a file that fails to read or decode is not tried again until
    // removeConfigFile or purge forgets it.
    s_loadedConfigFiles.push_back(filePath);
    const ConfigKind kind = kindOf(filePath);
    std::string content;
    if (kind != CONFIG_UNKNOWN && !readContent(filePath, kind, &content)) {
        return;
    }
    // No request is attached, which tells the binary decoder that this load runs on the calling
    // thread and that sprite sheets are added at once.
    DecodeContext context;
    context.filePath = filePath;
    context.baseFolder = baseFolderOf(filePath);
    decode(kind, content, &context);
}

// Counts the load, retains the target and reads the file here, leaving only the decoding to the
// loader. A failed read still queues a request with empty content, so the counters and the
// caller's selector complete as usual.
void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                            const std::string& filePath, e2d::Ref* target, e2d::SEL_SCHEDULE selector)
{
    // A path counts as loaded from the moment it is requested, so this branch can report less than
    // 1: with 4 requests counted and 1 still pending it passes 0.75. Both counters at zero would
    // divide by zero, hence the fixed 1.
    if (isLoadedPath(filePath)) {
        if (target && selector) {
            const float progress =
                _pendingCount == 0 && _totalCount == 0
                    ? 1.0f
                    : static_cast<float>(_totalCount - _pendingCount) / static_cast<float>(_totalCount);
            (target->*selector)(progress);
        }
        return;
    }
    s_loadedConfigFiles.push_back(filePath);

    if (!_loaderThread) {
        _quitRequested = false;
        try {
            _loaderThread.reset(new std::thread(&DataReaderHelper::loadLoop, this));
        } catch (const std::system_error&) {
            // Decoded on this thread instead; completion still comes a frame
            // later, as for the loader thread.
            e2d::log("thread constructor failed");
        }
    }
    // The first pending request starts the per-frame callback, and finishContext stops it when the
    // count returns to zero.
    if (_pendingCount == 0 && e2d::Director::hasInstance()) {
        e2d::Director::getInstance()->getScheduler()->schedule(
            static_cast<e2d::SEL_SCHEDULE>(&DataReaderHelper::onAsyncDataLoaded), this, 0.0f, false);
        _scheduled = true;
    }
    ++_pendingCount;
    ++_totalCount;
    // Keeps the target alive until its selector has run; finishContext releases it, or the
    // destructor for a request that was not completed.
    if (target) {
        target->retain();
    }

    auto request = std::make_unique<AsyncLoadRequest>();
    request->filePath = filePath;
    request->baseFolder = baseFolderOf(filePath);
    request->target = target;
    request->selector = selector;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    request->autoLoadSpriteFile = manager && manager->isAutoLoadSpriteFile();
    request->imagePath = imagePath;
    request->plistPath = plistPath;
    const ConfigKind kind = kindOf(filePath);
    request->configKind = kind;
    if (kind != CONFIG_UNKNOWN) {
        readContent(filePath, kind, &request->fileContent);
    }

    // Reached only when the thread could not be started; the next asynchronous request tries to
    // start it again.
    if (!_loaderThread) {
        auto context = std::make_unique<DecodeContext>();
        context->filePath = request->filePath;
        context->baseFolder = request->baseFolder;
        context->request = request.release();
        decode(static_cast<ConfigKind>(context->request->configKind), context->request->fileContent, context.get());
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        _resultQueue.push_back(std::move(context));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_sleepMutex);
        _requestQueue.push_back(std::move(request));
    }
    _sleepCondition.notify_one();
}

// Takes one request at a time in queue order and decodes it with neither queue lock held, so the
// main thread can queue requests and collect results meanwhile.
void DataReaderHelper::loadLoop()
{
    for (;;) {
        std::unique_ptr<AsyncLoadRequest> request;
        {
            std::unique_lock<std::mutex> lock(_sleepMutex);
            _sleepCondition.wait(lock, [this] { return _quitRequested || !_requestQueue.empty(); });
            if (_requestQueue.empty()) {
                return; // quitting with nothing left to decode
            }
            request = std::move(_requestQueue.front());
            _requestQueue.pop_front();
        }
        auto context = std::make_unique<DecodeContext>();
        context->filePath = request->filePath;
        context->baseFolder = request->baseFolder;
        context->request = request.release();
        decode(static_cast<ConfigKind>(context->request->configKind), context->request->fileContent, context.get());
        // The content is not needed any more; free it on this thread.
        std::string().swap(context->request->fileContent);
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        _resultQueue.push_back(std::move(context));
    }
}

// Moves one result out under the lock and finishes it after unlocking. A selector may start
// another load, which locks the same mutex when there is no loader thread and would hang if it
// were still held.
void DataReaderHelper::onAsyncDataLoaded(float /*delta*/)
{
    std::unique_ptr<DecodeContext> context;
    {
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        if (_resultQueue.empty()) {
            return;
        }
        context = std::move(_resultQueue.front());
        _resultQueue.pop_front();
    }
    finishContext(context.get());
}

// Stores first and reports last, so the selector finds the data already in the manager.
void DataReaderHelper::finishContext(DecodeContext* context)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    AsyncLoadRequest* request = context->request;
    if (manager) {
        for (ArmatureData* data : context->armatures) {
            manager->addArmatureData(data->name, data, context->filePath);
        }
        for (AnimationData* data : context->animations) {
            manager->addAnimationData(data->name, data, context->filePath);
        }
        for (TextureData* data : context->textures) {
            manager->addTextureData(data->name, data, context->filePath);
        }
        // The caller's own sheet needs both paths. Sheets named in the file come from sheetQueue
        // instead, where folder "ui/" and sheet "hero" give "ui/hero.plist" and "ui/hero.png".
        if (request && !request->imagePath.empty() && !request->plistPath.empty()) {
            std::lock_guard<std::mutex> lock(_fileMutex);
            manager->addSpriteFrameFromFile(request->plistPath, request->imagePath, context->filePath);
        }
        for (const std::string& sheet : context->sheetQueue) {
            std::lock_guard<std::mutex> lock(_fileMutex);
            manager->addSpriteFrameFromFile(context->baseFolder + sheet + ".plist",
                                            context->baseFolder + sheet + ".png", context->filePath);
        }
    }

    // Decremented before reporting, so of 3 requests queued together the first reports 1/3 and the
    // last 3/3.
    if (_pendingCount > 0) {
        --_pendingCount;
    }
    if (request && request->target) {
        if (request->selector) {
            (request->target->*(request->selector))(static_cast<float>(_totalCount - _pendingCount) /
                                                    static_cast<float>(_totalCount));
        }
        request->target->release();
        request->target = nullptr;
    }
    // Tested after the selector, which may have queued another load; the count is then above zero,
    // and the callback and the total stay in place.
    if (_pendingCount == 0) {
        _totalCount = 0;
        if (_scheduled && e2d::Director::hasInstance()) {
            e2d::Director::getInstance()->getScheduler()->unschedule(
                static_cast<e2d::SEL_SCHEDULE>(&DataReaderHelper::onAsyncDataLoaded), this);
        }
        _scheduled = false;
    }
}

// Forgets the path only; data already stored in the manager is left alone. An unknown path changes
// nothing.
void DataReaderHelper::removeConfigFile(const std::string& filePath)
{
    const auto found = std::find(s_loadedConfigFiles.begin(), s_loadedConfigFiles.end(), filePath);
    if (found != s_loadedConfigFiles.end()) {
        s_loadedConfigFiles.erase(found);
    }
}

} // namespace studio
