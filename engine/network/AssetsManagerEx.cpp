/*
 * Updates a set of files described by manifests, driven by a state machine: _updateState says how
 * far the work has come, and _updateEntry which request, check or update, is running. Construction
 * picks the local manifest and loads what an unfinished run left behind. checkUpdate and update
 * then enter at the current state, going from the remote version to the remote manifest and its
 * differences, and startUpdate queues the downloads in a temporary folder. Outcomes leave through
 * dispatchUpdateEvent, whose listeners may call back into the updater or drop it.
 */
#include "network/AssetsManagerEx.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"
#include "platform/PlatformDirectorSeam.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace extension {

const std::string AssetsManagerEx::VERSION_ID = "@version";
const std::string AssetsManagerEx::MANIFEST_ID = "@manifest";

namespace {

// The first lies in the temporary folder and marks an unfinished update; the second lies in the
// storage folder and describes the installed one.
const char kTempManifestFilename[] = "project.manifest.temp";
const char kCacheManifestFilename[] = "update.manifest";

// Keeps the updater alive through a call whose events may make a listener
// drop the last reference to it.
class UpdaterKeepAlive {
public:
    explicit UpdaterKeepAlive(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~UpdaterKeepAlive() { _ref->release(); }
    // A copy would release the reference a second time.
    UpdaterKeepAlive(const UpdaterKeepAlive&) = delete;
    UpdaterKeepAlive& operator=(const UpdaterKeepAlive&) = delete;

private:
    Ref* _ref;
};

} // namespace

AssetsManagerEx* AssetsManagerEx::create(const std::string& baseUrl, const std::string& manifestUrl,
                                         const std::string& storagePath, const std::string& remoteVersion,
                                         const std::string& remoteManifestName)
{
    auto* manager =
        new (std::nothrow) AssetsManagerEx(baseUrl, manifestUrl, storagePath, remoteVersion, remoteManifestName);
    if (manager)
        manager->autorelease();
    return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& baseUrl, const std::string& manifestUrl,
                                 const std::string& storagePath, const std::string& remoteVersion,
                                 const std::string& remoteManifestName)
    : _packageUrl(baseUrl), _remoteVersion(remoteVersion), _remoteManifestName(remoteManifestName),
      _manifestUrl(manifestUrl)
{
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    // Without a director there is no dispatcher; the updater still works, but dispatchUpdateEvent
    // then sends nothing.
    _eventDispatcher = director ? director->getEventDispatcher() : nullptr;
    _eventName = assetsManagerEventName(this);
    _fileUtils = FileUtils::getInstance();

    network::DownloaderHints hints;
    // The limit is read once, here; setMaxConcurrentTask later changes only the member, not these
    // hints.
    hints.countOfMaxProcessingTasks = static_cast<uint32_t>(_maxConcurrentTask);
    hints.timeoutInSeconds = 45;
    hints.tempFileNameSuffix = ".tmp";
    _downloader = std::make_shared<network::Downloader>(hints);
    _downloader->onTaskError = [this](const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& errorStr) {
        onError(task, errorCode, errorCodeInternal, errorStr);
    };
    _downloader->onTaskProgress = [this](const network::DownloadTask& task, int64_t, int64_t totalBytesReceived,
                                         int64_t totalBytesExpected) {
        onProgress(static_cast<double>(totalBytesExpected), static_cast<double>(totalBytesReceived), task.url,
                   task.identifier);
    };
    _downloader->onFileTaskSuccess = [this](const network::DownloadTask& task) {
        onSuccess(task.url, task.storagePath, task.identifier);
    };

    // Needs _fileUtils, set above, and must come before initManifests, which reads the paths. If
    // the path is refused, _storagePath stays empty and initManifests leaves the updater
    // uninitialized.
    setStoragePath(storagePath);
    if (!_storagePath.empty()) {
        _tempManifestPath = _tempStoragePath + kTempManifestFilename;
        _cacheManifestPath = _storagePath + kCacheManifestFilename;
    }
    initManifests();
}

AssetsManagerEx::~AssetsManagerEx()
{
    // The downloader is shared and may outlive the updater, while its callbacks hold a plain this
    // pointer, so they are cut off first.
    _downloader->onTaskError = nullptr;
    _downloader->onFileTaskSuccess = nullptr;
    _downloader->onTaskProgress = nullptr;
    if (_localManifest)
        _localManifest->release();
    // After startUpdate the temporary manifest can be the remote one under a second name, with a
    // single reference between them; the comparison avoids releasing it twice.
    if (_tempManifest && _tempManifest != _localManifest && _tempManifest != _remoteManifest)
        _tempManifest->release();
    if (_remoteManifest)
        _remoteManifest->release();
}

void AssetsManagerEx::setStoragePath(const std::string& storagePath)
{
    if (storagePath.empty()) {
        // The temporary folder is named after the storage folder; without
        // one both would land in the working directory.
        log("AssetsManagerEx: refusing an empty storage path");
        return;
    }
    // The downloader places relative paths below the writable path; the
    // file operations here must agree with it.
    _storagePath = storagePath[0] == '/' ? storagePath : joinSafeName(_fileUtils->getWritablePath(), storagePath);
    if (_storagePath.empty()) {
        log("AssetsManagerEx: refusing the storage path '%s'", storagePath.c_str());
        return;
    }
    if (_storagePath.back() != '/')
        _storagePath += '/';
    _fileUtils->createDirectory(_storagePath);
    _tempStoragePath = _storagePath;
    // Inserted before the final slash: "/data/up/" has 9 characters, so position 8 gives
    // "/data/up_temp/". As a sibling, either folder can be removed without touching the other.
    _tempStoragePath.insert(_tempStoragePath.size() - 1, "_temp");
    _fileUtils->createDirectory(_tempStoragePath);
}

void AssetsManagerEx::setMaxConcurrentTask(int max)
{
    // Zero and negative limits are raised to 1.
    if (max < 1) {
        log("AssetsManagerEx: a task limit of %d would start nothing; using 1", max);
        max = 1;
    }
    _maxConcurrentTask = max;
}

// Either all the needed manifests can be allocated or the updater stays uninitialized with null
// pointers, which startEntry then reports. A local manifest that merely fails to load does not
// clear _inited; startEntry tests that separately.
void AssetsManagerEx::initManifests()
{
    _inited = !_storagePath.empty() && _fileUtils != nullptr;
    if (_inited) {
        _localManifest = new (std::nothrow) Manifest();
        if (_localManifest) {
            loadLocalManifest();

            _tempManifest = new (std::nothrow) Manifest();
            if (_tempManifest) {
                _tempManifest->setUpdating(true);
                _tempManifest->parseFile(_tempManifestPath);
                // A file that exists but does not parse cannot be resumed from, so the whole
                // temporary folder goes. With no file at all, the empty manifest is kept and
                // simply counts as not loaded.
                if (_fileUtils->isFileExist(_tempManifestPath) && !_tempManifest->isLoaded()) {
                    _fileUtils->removeDirectory(_tempStoragePath);
                    _tempManifest->release();
                    _tempManifest = nullptr;
                }
            } else {
                _inited = false;
            }

            _remoteManifest = new (std::nothrow) Manifest();
            if (!_remoteManifest)
                _inited = false;
        } else {
            _inited = false;
        }
    }
    if (!_inited) {
        // The three are still separate objects here, sharing begins only in startUpdate, so each
        // is released once.
        for (Manifest** manifest : {&_localManifest, &_tempManifest, &_remoteManifest}) {
            if (*manifest)
                (*manifest)->release();
            *manifest = nullptr;
        }
        // Points into the local manifest and must not outlive it.
        _localAssets = nullptr;
    }
}

// Chooses between the manifest shipped with the application and the one cached by an earlier
// update. The cached one is used unless versionGreater favours the shipped one, but only when the
// shipped one loads too.
void AssetsManagerEx::loadLocalManifest()
{
    Manifest* cachedManifest = nullptr;
    if (_fileUtils->isFileExist(_cacheManifestPath)) {
        cachedManifest = new (std::nothrow) Manifest();
        if (cachedManifest) {
            cachedManifest->parseFile(_cacheManifestPath);
            if (!cachedManifest->isLoaded()) {
                // Deleted so that an unreadable cache is not tried again at the next start; the
                // packaged manifest is used instead.
                _fileUtils->removeFile(_cacheManifestPath);
                cachedManifest->release();
                cachedManifest = nullptr;
            }
        }
    }

    // The packaged manifest must not be found through the storage folder.
    const std::vector<std::string> searchPaths = _fileUtils->getSearchPaths();
    if (cachedManifest) {
        // The paths belonging to the cached manifest are taken out just for the next parse and put
        // back right after it, whether or not the parse succeeds.
        std::vector<std::string> trimmed = searchPaths;
        for (const std::string& path : cachedManifest->getSearchPaths()) {
            auto found = std::find(trimmed.begin(), trimmed.end(), path);
            if (found != trimmed.end())
                trimmed.erase(found);
        }
        _fileUtils->setSearchPaths(trimmed);
    }
    _localManifest->parseFile(_manifestUrl);
    if (cachedManifest)
        _fileUtils->setSearchPaths(searchPaths);

    if (_localManifest->isLoaded()) {
        if (cachedManifest) {
            if (_localManifest->versionGreater(cachedManifest, _versionCompareHandle)) {
                // The package itself is as new as what was installed: start afresh.
                _fileUtils->removeDirectory(_storagePath);
                _fileUtils->createDirectory(_storagePath);
                cachedManifest->release();
            } else {
                _localManifest->release();
                // The cached manifest's reference passes to _localManifest, hence the old one is
                // released first and cachedManifest is not.
                _localManifest = cachedManifest;
            }
        }
        // Set only now, since the choice above may have replaced the manifest that owns the
        // assets.
        _localAssets = &_localManifest->getAssets();
        _localManifest->prependSearchPaths();
    } else {
        if (cachedManifest)
            cachedManifest->release();
        log("AssetsManagerEx: no local manifest at '%s'", _manifestUrl.c_str());
        // Sent during construction, before the caller has the object; startEntry sends it again on
        // each later request.
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_NO_LOCAL_MANIFEST);
    }
}

void AssetsManagerEx::dispatchUpdateEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId,
                                          const std::string& message, int curleCode, int curlmCode)
{
    // Events that end a request clear _updateEntry before they are sent, so a listener can start
    // the next request from its handler.
    switch (code) {
    case EventAssetsManagerEx::ERROR_NO_LOCAL_MANIFEST:
    case EventAssetsManagerEx::ERROR_DOWNLOAD_MANIFEST:
    case EventAssetsManagerEx::ERROR_PARSE_MANIFEST:
    case EventAssetsManagerEx::ALREADY_UP_TO_DATE:
    case EventAssetsManagerEx::ERROR_UPDATING:
    case EventAssetsManagerEx::UPDATE_FINISHED:
    case EventAssetsManagerEx::UPDATE_FAILED:
    case EventAssetsManagerEx::ERROR_DECOMPRESS:
        _updateEntry = UpdateEntry::NONE;
        break;
    case EventAssetsManagerEx::NEW_VERSION_FOUND:
        // Ends a check, but an update continues with the manifest, so its entry stays set and a
        // nested update() returns at once.
        if (_updateEntry == UpdateEntry::CHECK)
            _updateEntry = UpdateEntry::NONE;
        break;
    case EventAssetsManagerEx::UPDATE_PROGRESSION:
    case EventAssetsManagerEx::ASSET_UPDATED:
    case EventAssetsManagerEx::INSTALLING_UPDATE:
        break;
    }
    if (!_eventDispatcher)
        return;
    // Lives on the stack for this one dispatch, so listeners must not keep its address.
    EventAssetsManagerEx event(_eventName, this, code, _percent, _percentByFile, assetId, message, curleCode,
                               curlmCode);
    _eventDispatcher->dispatchEvent(&event);
}

void AssetsManagerEx::checkUpdate()
{
    if (_updateEntry != UpdateEntry::NONE)
        return;
    // Members are still used after events have been sent further down the call, and a listener may
    // have dropped the last outside reference by then.
    UpdaterKeepAlive keepAlive(this);
    if (!startEntry(UpdateEntry::CHECK, "check for updates"))
        return;
    switch (_updateState) {
    case State::UNCHECKED:
    case State::PREDOWNLOAD_VERSION:
        downloadVersion();
        break;
    // From here on the answer comes from the state reached earlier, without another download or
    // comparison.
    case State::UP_TO_DATE:
        dispatchUpdateEvent(EventAssetsManagerEx::ALREADY_UP_TO_DATE);
        break;
    case State::FAIL_TO_UPDATE:
    case State::NEED_UPDATE:
        dispatchUpdateEvent(EventAssetsManagerEx::NEW_VERSION_FOUND);
        break;
    default:
        break;
    }
}

void AssetsManagerEx::update()
{
    if (_updateEntry != UpdateEntry::NONE)
        return;
    UpdaterKeepAlive keepAlive(this);
    if (!startEntry(UpdateEntry::UPDATE, "update"))
        return;
    switch (_updateState) {
    case State::UNCHECKED:
        _updateState = State::PREDOWNLOAD_VERSION;
        downloadVersion();
        break;
    case State::PREDOWNLOAD_VERSION:
        downloadVersion();
        break;
    case State::VERSION_LOADED:
        parseVersion();
        break;
    case State::PREDOWNLOAD_MANIFEST:
        downloadManifest();
        break;
    case State::MANIFEST_LOADED:
        parseManifest();
        break;
    case State::FAIL_TO_UPDATE:
    case State::NEED_UPDATE:
        // A check that compared only the version text reaches NEED_UPDATE without a loaded remote
        // manifest. Its assets are unknown then, so the manifest has to be fetched before
        // startUpdate can compare anything.
        if (_remoteManifest->isLoaded()) {
            startUpdate();
        } else {
            _updateState = State::PREDOWNLOAD_MANIFEST;
            downloadManifest();
        }
        break;
    case State::UPDATING:
    case State::UNZIPPING:
    case State::UP_TO_DATE:
        // There is nothing to start in these states; leaving the entry set would make every later
        // request return at its first line.
        _updateEntry = UpdateEntry::NONE;
        break;
    default:
        break;
    }
}

bool AssetsManagerEx::startEntry(UpdateEntry entry, const char* action)
{
    // _inited is tested first because the local manifest is null when initialization failed.
    if (!_inited || !_localManifest->isLoaded()) {
        log("AssetsManagerEx: no local manifest, cannot %s", action);
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_NO_LOCAL_MANIFEST);
        return false;
    }
    _updateEntry = entry;
    return true;
}

// Ends the request when versionGreater holds for the local manifest against the remote one. The
// temporary folder is removed with it, so code that downloads later has to create it again.
bool AssetsManagerEx::finishIfUpToDate()
{
    if (!_localManifest->versionGreater(_remoteManifest, _versionCompareHandle))
        return false;
    _updateState = State::UP_TO_DATE;
    _fileUtils->removeDirectory(_tempStoragePath);
    dispatchUpdateEvent(EventAssetsManagerEx::ALREADY_UP_TO_DATE);
    return true;
}

void AssetsManagerEx::downloadVersion()
{
    if (_updateState > State::PREDOWNLOAD_VERSION)
        return;
    // A version given to the constructor saves a download: it is compared directly, and the
    // manifest is fetched only if an update is wanted. Without one, even a plain check has to
    // fetch the manifest.
    if (!_remoteVersion.empty()) {
        _updateState = State::VERSION_LOADED;
        parseVersion();
    } else {
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    }
}

void AssetsManagerEx::parseVersion()
{
    if (_updateState != State::VERSION_LOADED)
        return;
    // Sets only the version, which is enough for the comparison.
    _remoteManifest->setVersion(_remoteVersion);
    if (finishIfUpToDate())
        return;
    _updateState = State::NEED_UPDATE;
    if (_updateEntry == UpdateEntry::UPDATE) {
        // Dispatched with the request still running: the manifest comes next.
        dispatchUpdateEvent(EventAssetsManagerEx::NEW_VERSION_FOUND);
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    } else {
        dispatchUpdateEvent(EventAssetsManagerEx::NEW_VERSION_FOUND);
    }
}

void AssetsManagerEx::downloadManifest()
{
    if (_updateState != State::PREDOWNLOAD_MANIFEST)
        return;
    // Joined without a separator, so the base URL must bring its own trailing slash.
    const std::string url = _packageUrl + _remoteManifestName;
    if (url.empty()) {
        log("AssetsManagerEx: no remote manifest to download");
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_DOWNLOAD_MANIFEST);
        // A later request then starts again from the version step.
        _updateState = State::UNCHECKED;
        return;
    }
    _updateState = State::DOWNLOADING_MANIFEST;
    // The temporary folder may have been removed by an earlier check.
    _fileUtils->createDirectory(_tempStoragePath);
    // MANIFEST_ID travels with the task and comes back to onSuccess as the identifier.
    _downloader->createDownloadFileTask(url, _tempManifestPath, MANIFEST_ID);
}

void AssetsManagerEx::parseManifest()
{
    if (_updateState != State::MANIFEST_LOADED)
        return;
    _remoteManifest->parseFile(_tempManifestPath);
    if (!_remoteManifest->isLoaded()) {
        log("AssetsManagerEx: the remote manifest cannot be read");
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_PARSE_MANIFEST);
        _updateState = State::UNCHECKED;
        return;
    }
    if (finishIfUpToDate())
        return;
    _updateState = State::NEED_UPDATE;
    // Runs after the state change because it does nothing outside NEED_UPDATE, and before the
    // event so that a listener finds the size ready.
    estimateTotalSize();
    // Cleared first so that a listener's update() starts the downloads.
    _updateEntry = UpdateEntry::NONE;
    dispatchUpdateEvent(EventAssetsManagerEx::NEW_VERSION_FOUND);
}

// For a resumable update only the unfinished assets count: with 100 bytes DOWNLOADED, 40 PENDING
// and 60 UNTRACKED the total is 40. Otherwise the sizes of all differing entries are added, so 300
// and 200 give 500.
void AssetsManagerEx::estimateTotalSize()
{
    if (_updateState != State::NEED_UPDATE)
        return;
    _totalSize = 0;
    if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->versionEquals(_remoteManifest)) {
        for (const auto& entry : _tempManifest->diffAssets(_localManifest)) {
            const int state = entry.second.asset.downloadState;
            if (state != Manifest::DOWNLOADED && state != Manifest::UNTRACKED)
                _totalSize += entry.second.asset.size;
        }
    } else {
        for (const auto& entry : _localManifest->diffAssets(_remoteManifest))
            _totalSize += entry.second.asset.size;
    }
}

void AssetsManagerEx::startUpdate()
{
    if (_updateState != State::NEED_UPDATE)
        return;
    // Leaving NEED_UPDATE first makes a nested call return at the test above; everything below
    // starts from empty queues and counters.
    _updateState = State::UPDATING;
    _failedUnits.clear();
    _downloadUnits.clear();
    _compressedFiles.clear();
    _totalToDownload = _totalWaitToDownload = 0;
    _nextSavePoint = 0;
    _totalSize = 0;
    _sizeCollected = 0;
    resetPhaseProgress();
    _totalEnabled = false;

    // Resuming needs the temporary manifest to have the remote version. Files left by any other
    // version do not belong to this update and are discarded further down.
    if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->versionEquals(_remoteManifest)) {
        // Resume: what the last run did not finish, into the same
        // temporary folder, installed with the files it did finish.
        for (const auto& entry : _tempManifest->diffAssets(_localManifest)) {
            if (entry.second.kind != Manifest::DELETED && entry.second.asset.restart) {
                // One restart asset is enough, so the search stops at the first.
                _needRestart = true;
                break;
            }
        }
        const std::string packageUrl = _packageUrl + _tempManifest->getPackageUrl();
        _tempManifest->saveToFile(_tempManifestPath);
        _tempManifest->collectResumeUnits(&_downloadUnits, packageUrl, _tempStoragePath);
        _totalToDownload = _totalWaitToDownload = static_cast<int>(_downloadUnits.size());
        batchDownload();
        // When nothing is left to download, no resume message is sent.
        if (_totalToDownload > 0) {
            dispatchUpdateEvent(
                EventAssetsManagerEx::UPDATE_PROGRESSION, "",
                StringUtils::format("Resuming from previous unfinished update, %d files remains to be finished.",
                                    _totalToDownload));
        }
        return;
    }

    if (_tempManifest) {
        // Takes the saved manifest away with the old files, so the folder is created and the
        // manifest written again below.
        _fileUtils->removeDirectory(_tempStoragePath);
        if (_tempManifest != _localManifest && _tempManifest != _remoteManifest)
            _tempManifest->release();
    }
    _fileUtils->createDirectory(_tempStoragePath);
    // This file is what initManifests parses at the next start, which makes an interrupted update
    // resumable.
    _remoteManifest->saveToFile(_tempManifestPath);
    // Both names now share one reference, which is why the releases compare the pointers first.
    _tempManifest = _remoteManifest;

    const auto diff = _localManifest->diffAssets(_remoteManifest);
    // The versions differ but no asset does, so the update finishes without downloading.
    if (diff.empty()) {
        updateSucceed();
        return;
    }
    const std::string packageUrl = _packageUrl + _remoteManifest->getPackageUrl();
    _tempManifest->saveToFile(_tempManifestPath);
    for (const auto& entry : diff) {
        // Deleted assets have nothing to fetch, so they get no unit: five differences, two of them
        // deletions, leave three downloads.
        if (entry.second.kind == Manifest::DELETED)
            continue;
        const Manifest::Asset& asset = entry.second.asset;
        DownloadUnit unit;
        unit.url = packageUrl + asset.path;
        // Mirrors the asset's relative path below the temporary folder, so the storage folder is
        // not touched while downloads run.
        unit.storagePath = _tempStoragePath + asset.path;
        unit.assetId = entry.first;
        unit.size = asset.size;
        _downloadUnits.emplace(entry.first, std::move(unit));
        _tempManifest->setAssetDownloadState(entry.first, Manifest::PENDING);
        if (asset.restart)
            _needRestart = true;
    }
    // Both counters start at the number of units, set before batchDownload so that the counts are
    // complete when the downloads begin.
    _totalToDownload = _totalWaitToDownload = static_cast<int>(_downloadUnits.size());
    batchDownload();
    dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_PROGRESSION, "",
                        StringUtils::format("Start to update %d files from remote package.", _totalToDownload));
}

} // namespace extension
} // namespace e2d
