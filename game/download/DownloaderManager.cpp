/*
 * Downloads named files into the save folder, a limited number at a time, and reports the outcome
 * to native events and script listeners. requestAdd puts a file on the wait list, queueDowload
 * starts tasks while slots are free, and each completion gives its slot back and runs the queue
 * again. _states links these steps: setDownLoadState fires a file's events on kPresent and drops
 * them uncalled on kMissing. Requests are refused until downloading is allowed and both the
 * address and the save path are set.
 */
#include "download/DownloaderManager.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "connection/LuaObjectBridge.h"
#include "download/DownEvent.h"
#include "network/ArchiveExtractor.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <algorithm>

namespace e2d {

namespace {

DownloaderManager* s_downloaderManager = nullptr;
// Bumped per singleton so that a deferred call never reaches a later one.
uint64_t s_downloaderGeneration = 0;
// Kept outside the singleton, so the setting survives destoryInstance.
bool s_canDownloadFiles = false;

std::string withTrailingSlash(const std::string& s)
{
    // An empty string stays empty, so that requestAdd can still tell that nothing was set; "res"
    // becomes "res/".
    if (s.empty() || s.back() == '/')
        return s;
    return s + "/";
}

void fireDownloadListener(int id, const std::string& file)
{
    if (LuaObjectBridge::isLuaEventListener(id))
        LuaObjectBridge::doLuaBy3String(LuaObjectBridge::getLuaEventListener(id).c_str(), file.c_str(), "", "");
}

} // namespace

DownloaderManager* DownloaderManager::getInstance()
{
    if (!s_downloaderManager) {
        // Completions handed back for an earlier singleton are dropped.
        ++s_downloaderGeneration;
        s_downloaderManager = new DownloaderManager(ServesMap{});
    }
    return s_downloaderManager;
}

void DownloaderManager::destoryInstance()
{
    delete s_downloaderManager;
    s_downloaderManager = nullptr;
}

// Deletes this very object if it is the singleton, so the caller must not use it afterwards. Other
// instances are left alone.
void DownloaderManager::destroySingleton()
{
    if (this == s_downloaderManager)
        destoryInstance();
}

void DownloaderManager::setCanDownload(bool can)
{
    s_canDownloadFiles = can;
}

bool DownloaderManager::getCanDownload()
{
    return s_canDownloadFiles;
}

DownloaderManager::DownloaderManager()
{
    network::DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 5;
    hints.timeoutInSeconds = 8;
    hints.tempFileNameSuffix = "temp";
    _downloader = std::make_shared<network::Downloader>(hints);
    // The file name travels as the task's identifier, so the callbacks find its state without
    // taking the address apart.
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        onDownloadSuccess(task.url, task.storagePath, task.identifier);
    };
    _downloader->onTaskError = [this](const network::DownloadTask& task, int, int, const std::string& text) {
        log("download of %s failed: %s", task.identifier.c_str(), text.c_str());
        onDownloadError(task.identifier);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t received,
                                         int64_t expected) { onDownloadProgress(task.identifier, received, expected); };
    _states.max_load_factor(1.0f);
    _listeners.max_load_factor(1.0f);
}

DownloaderManager::DownloaderManager(ServesMap) : DownloaderManager()
{
    // Only this constructor takes over MapDownloads; an instance made with the default one leaves
    // it alone. The previous holder is kept for the destructor to put back.
    _previousMapDownloads = MapDownloads::install(this);
}

DownloaderManager::~DownloaderManager()
{
    // If another holder was installed since, it stays in place.
    if (MapDownloads::get() == this)
        MapDownloads::install(_previousMapDownloads);
    _downloader.reset(); // running tasks end here, nothing more is reported
    // Gives back the one reference per event that requestAddWithCallBack took for the list. The
    // callbacks are not run.
    for (auto& entry : _listeners)
        for (DownEvent* event : entry.second)
            event->release();
    _listeners.clear();
}

void DownloaderManager::setDownUrl(const std::string& url)
{
    _downUrl = withTrailingSlash(url);
}

void DownloaderManager::setDownloaderSavePath(const std::string& path)
{
    _savePath = withTrailingSlash(path);
}

// More than a query: a recorded state other than kMissing is returned without looking at the disk,
// but for a missing or unknown file the disk is checked. Finding it there records kPresent and
// fires its listeners before this returns.
int DownloaderManager::getDownLoaderState(const std::string& file)
{
    auto it = _states.find(file);
    if (it != _states.end() && it->second != kMissing)
        return it->second;
    if (FileUtils::getInstance()->isFileExist(file)) {
        setDownLoadState(file, kPresent);
        return kPresent;
    }
    if (it == _states.end()) {
        _states[file] = kMissing;
        dropListeners(file);
    }
    return kMissing;
}

void DownloaderManager::setDownLoadState(const std::string& file, int state)
{
    _states[file] = state;
    if (state == kPresent)
        fireListeners(file);
    else if (state == kMissing)
        dropListeners(file);
}

void DownloaderManager::fireListeners(const std::string& file)
{
    auto it = _listeners.find(file);
    if (it == _listeners.end())
        return;
    // A callback may request the same file again and so append to the list:
    // walk what was there, and release the late ones uncalled with the rest.
    std::vector<DownEvent*> events = std::move(it->second);
    // Erased before the callbacks run, because a request made in one of them may add to _listeners
    // and invalidate the iterator.
    _listeners.erase(it);
    for (DownEvent* event : events) {
        if (event->wantsCall())
            event->call();
    }
    // Released only after the last callback, so the events taken from the list stay alive during
    // the whole walk.
    for (DownEvent* event : events)
        event->release();
}

void DownloaderManager::dropListeners(const std::string& file)
{
    auto it = _listeners.find(file);
    if (it == _listeners.end())
        return;
    std::vector<DownEvent*> events = std::move(it->second);
    _listeners.erase(it);
    for (DownEvent* event : events)
        event->release();
}

// True means the file is present, waiting or was handed to the queue, not that its download will
// succeed.
bool DownloaderManager::requestAdd(const std::string& file, bool reset)
{
    if (!s_canDownloadFiles || file.empty() || _savePath.empty() || _downUrl.empty())
        return false;
    if (!isSafeRelativeName(file))
        return false;
    // Replaces whatever was recorded, kPresent included, so that the old answer does not end the
    // request.
    if (reset)
        _states[file] = kReset;
    if (getDownLoaderState(file) <= kMissing) {
        _waitList.push_back(file);
        _states[file] = kQueued;
        queueDowload();
    }
    return true;
}

DownEvent* DownloaderManager::requestAddWithCallBack(const std::string& file, bool reset,
                                                     std::function<void(const std::string&)> callback)
{
    // The request comes first: its state check may fire or drop the file's listeners, and the new
    // event must not be among them.
    if (!requestAdd(file, reset))
        return nullptr;
    DownEvent* event = DownEvent::create(file, std::move(callback));
    // This reference belongs to the list. The returned event is autoreleased, so a requester that
    // keeps the pointer must retain it.
    event->retain();
    _listeners[file].push_back(event);
    auto state = _states.find(file);
    if (state != _states.end() && state->second == kPresent) {
        // Already here: its listeners fired before this one joined. Call it
        // on the next frame, once the requester has armed or released it.
        if (Scheduler* scheduler = DirectorSeam::scheduler()) {
            const uint64_t generation = s_downloaderGeneration;
            scheduler->performFunctionInEngineThread([generation, file]() {
                // The state is checked again because a reset may have queued the file anew since;
                // the event then waits for that download.
                if (s_downloaderManager && s_downloaderGeneration == generation &&
                    s_downloaderManager->getDownLoaderState(file) == kPresent)
                    s_downloaderManager->fireListeners(file);
            });
        }
    }
    return event;
}

// Takes from the back, so the latest request goes first: with a, b and c waiting and one free
// slot, c starts.
void DownloaderManager::queueDowload()
{
    while (!_waitList.empty() && _runningDownloads < _maxDownloads) {
        const std::string file = _waitList.back();
        _waitList.pop_back();
        ++_runningDownloads;
        _states[file] = kDownloading;

        // The save path ends in a slash, which is cut off before joining.
        const std::string storagePath = joinSafeName(_savePath.substr(0, _savePath.size() - 1), file);
        const size_t slash = storagePath.rfind('/');
        if (storagePath.empty() || slash == std::string::npos ||
            !FileUtils::getInstance()->createDirectory(storagePath.substr(0, slash))) {
            // No task can be made: give the slot back and report the failure
            // so that the file can be asked for again.
            log("download of %s refused: no folder for it under %s", file.c_str(), _savePath.c_str());
            releaseSlot();
            setDownLoadState(file, kMissing);
            // The script may make new requests here and change the wait list. That is why file is
            // a copy and the loop tests its conditions afresh.
            fireDownloadListener(kFailedListener, file);
            continue;
        }
        _downloader->createDownloadFileTask(_downUrl + file, storagePath, file);
    }
}

// Removes every entry of the file from the wait list but does not stop a running download. Unless
// releaseListeners is set, its events stay listed and a later arrival still fires them.
void DownloaderManager::remDownFile(const std::string& file, bool releaseListeners)
{
    const auto kept = std::remove(_waitList.begin(), _waitList.end(), file);
    const bool wasWaiting = kept != _waitList.end();
    _waitList.erase(kept, _waitList.end());
    // A file taken off the wait list is neither waiting nor being fetched:
    // left "queued", no later request would ever ask for it again.
    auto state = _states.find(file);
    if (wasWaiting && state != _states.end() && state->second == kQueued)
        state->second = kMissing;
    if (releaseListeners)
        dropListeners(file);
}

// Running tasks go on and give their slots back when they complete, so the slot count is not
// touched. The states are written directly, which leaves the events in their lists.
void DownloaderManager::clearDown()
{
    _waitList.clear();
    for (auto& entry : _states) {
        if (entry.second <= 4)
            entry.second = kMissing;
    }
}

void DownloaderManager::releaseSlot()
{
    _runningDownloads = std::max(0, _runningDownloads - 1);
}

void DownloaderManager::onDownloadSuccess(const std::string&, const std::string&, const std::string& identifier)
{
    // Freed before the listeners run, so a request made by one of them can start at once.
    releaseSlot();
    setDownLoadState(identifier, kPresent);
    fireDownloadListener(kDoneListener, identifier);
    queueDowload();
}

void DownloaderManager::onDownloadError(const std::string& identifier)
{
    // Native events are dropped without a call; only the script listener hears of the failure. A
    // retry it asks for while all slots are taken waits for the queueDowload at the end.
    setDownLoadState(identifier, kMissing);
    fireDownloadListener(kFailedListener, identifier);
    releaseSlot();
    queueDowload();
}

void DownloaderManager::onDownloadProgress(const std::string& identifier, int64_t received, int64_t expected)
{
    // The byte counts are passed as doubles, which are exact up to 2^53.
    if (LuaObjectBridge::isLuaEventListener(kProgressListener))
        LuaObjectBridge::doLuaBySDD(LuaObjectBridge::getLuaEventListener(kProgressListener).c_str(), identifier.c_str(),
                                    static_cast<double>(received), static_cast<double>(expected));
}

bool DownloaderManager::decompress(const std::string& archivePath)
{
    // Unpacks beside the archive: "save/a.zip" goes into "save/". A path without any slash or
    // backslash returns false.
    const size_t cut = archivePath.find_last_of("/\\");
    if (cut == std::string::npos)
        return false;
    std::string error;
    return extension::ArchiveExtractor::extract(archivePath, archivePath.substr(0, cut + 1), &error);
}

} // namespace e2d
