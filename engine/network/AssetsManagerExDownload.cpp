// The download phase of AssetsManagerEx: units queued and started up to the
// task limit, each finished file checked against its manifest checksum,
// download states recorded for resuming, progress in files and in bytes,
// failed units kept for a retry.

#include "network/AssetsManagerEx.h"

#include "base/Log.h"
#include "network/Downloader.h"
#include "network/FileChecksum.h"
#include "platform/FileUtils.h"

#include <algorithm>

namespace e2d {
namespace extension {

namespace {

// The message onSuccess passes to unitFailed, both for a file that fails a check and for an id the
// remote manifest does not list.
const char kVerificationFailed[] = "Asset file verification failed after downloaded";

// Holds a reference for one scope. Listeners run synchronously and may drop the last outside
// reference to the updater, so the handlers keep it alive until their own code has finished with
// its members.
class PhaseKeepAlive {
public:
    explicit PhaseKeepAlive(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~PhaseKeepAlive() { _ref->release(); }
    PhaseKeepAlive(const PhaseKeepAlive&) = delete;
    PhaseKeepAlive& operator=(const PhaseKeepAlive&) = delete;

private:
    Ref* _ref;
};

} // namespace

// Queues every unit and adds the manifest sizes to the phase totals. It adds onto the counters
// rather than setting them, so they must be reset first, as downloadAssetUnits does.
void AssetsManagerEx::batchDownload()
{
    _queue.clear();
    for (const auto& entry : _downloadUnits) {
        const DownloadUnit& unit = entry.second;
        if (unit.size > 0) {
            _totalSize += unit.size;
            ++_sizeCollected;
            _unitBytes[unit.assetId] = unit.size;
            _phaseBytes += unit.size;
        }
        _queue.push_back(unit.assetId);
    }
    // With a size for every unit the byte total is known from the start; otherwise onProgress
    // completes the count from first reports.
    if (_sizeCollected == _totalToDownload)
        _totalEnabled = true;
    startQueuedDownloads();
}

// Runs once at the start of a phase and again after each finished or failed unit, so a freed slot
// is refilled at once. With a limit of 32 and 40 units, the first call starts 32 and each later
// completion starts one more until the queue is empty.
void AssetsManagerEx::startQueuedDownloads()
{
    // Waiting units include those in flight, so zero means every unit has succeeded or failed, not
    // merely that the queue ran dry.
    if (_totalWaitToDownload == 0) {
        finishDownloads();
        return;
    }
    while (_currentConcurrentTask < _maxConcurrentTask && !_queue.empty()) {
        const std::string key = _queue.back();
        _queue.pop_back();
        ++_currentConcurrentTask;
        auto found = _downloadUnits.find(key);
        if (found == _downloadUnits.end())
            continue;
        const DownloadUnit unit = found->second;
        const size_t slash = unit.storagePath.find_last_of("/\\");
        _fileUtils->createDirectory(slash == std::string::npos ? unit.storagePath : unit.storagePath.substr(0, slash));
        _tempManifest->setAssetDownloadState(key, Manifest::DOWNLOADING);
        _downloader->createDownloadFileTask(unit.url, unit.storagePath, unit.assetId);
    }
    // Saves the states about once per tenth of the files instead of after each one. With 10 units,
    // the first success gives 0.1 > 0, saves and moves the point to 0.1; the second gives 0.2 and
    // saves again.
    if (_percentByFile / 100 > _nextSavePoint) {
        _tempManifest->saveToFile(_tempManifestPath);
        _nextSavePoint += 0.1f;
    }
}

bool AssetsManagerEx::verifyDownloadedAsset(const std::string& storagePath, const Manifest::Asset& asset) const
{
    // Whatever arrives is checked against the manifest before it may be
    // installed (and script code among it run).
    if (!FileChecksum::matchesMd5(storagePath, asset.md5)) {
        log("AssetsManagerEx: '%s' does not match its checksum '%s'", storagePath.c_str(), asset.md5.c_str());
        return false;
    }
    // Asked only once the checksum has matched; without a callback the checksum alone decides.
    if (_verifyCallback && !_verifyCallback(storagePath, asset)) {
        log("AssetsManagerEx: '%s' was rejected by the verify callback", storagePath.c_str());
        return false;
    }
    return true;
}

void AssetsManagerEx::onSuccess(const std::string&, const std::string& storagePath, const std::string& customId)
{
    if (!_inited)
        return;
    PhaseKeepAlive keepAlive(this);
    if (customId == VERSION_ID) {
        _updateState = State::VERSION_LOADED;
        parseVersion();
        return;
    }
    if (customId == MANIFEST_ID) {
        _updateState = State::MANIFEST_LOADED;
        parseManifest();
        return;
    }
    const auto& assets = _remoteManifest->getAssets();
    auto found = assets.find(customId);
    if (found == assets.end() || !verifyDownloadedAsset(storagePath, found->second)) {
        unitFailed(customId, kVerificationFailed, 0, 0);
        return;
    }
    // Only noted here; unpacking waits until the whole phase has succeeded.
    if (found->second.compressed)
        _compressedFiles.emplace(customId, storagePath);
    unitSucceeded(customId);
}

void AssetsManagerEx::unitSucceeded(const std::string& assetId)
{
    _tempManifest->setAssetDownloadState(assetId, Manifest::DOWNLOADED);
    // A retry leaves the failed list in place, and each unit drops out here as it arrives. What
    // remains at the end is what still failed.
    _failedUnits.erase(assetId);
    auto unit = _downloadUnits.find(assetId);
    if (unit != _downloadUnits.end()) {
        --_totalWaitToDownload;
        _totalSize -= unit->second.size;
        // Uses the count just lowered: with 4 units and 3 still waiting, this gives 25.
        _percentByFile =
            static_cast<float>(_totalToDownload - _totalWaitToDownload) * 100.0f / static_cast<float>(_totalToDownload);
        // Whole now, whatever its last progress report said (a unit of no
        // bytes may never have sent one): the event below carries it.
        const double whole = _unitBytes.emplace(assetId, 0.0).first->second;
        setReceivedBytes(assetId, whole);
        raiseBytePercent();
        dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_PROGRESSION);
    }
    dispatchUpdateEvent(EventAssetsManagerEx::ASSET_UPDATED, assetId);
    // The slot is released only after the events went out. The call below may finish the phase, so
    // the last unit's events precede those of the installation.
    _currentConcurrentTask = std::max(0, _currentConcurrentTask - 1);
    startQueuedDownloads();
}

void AssetsManagerEx::onError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                              const std::string& errorStr)
{
    PhaseKeepAlive keepAlive(this);
    if (task.identifier == VERSION_ID) {
        // A missing version file is not fatal: the full manifest is fetched instead.
        _updateState = State::PREDOWNLOAD_MANIFEST;
        downloadManifest();
    } else if (task.identifier == MANIFEST_ID) {
        log("AssetsManagerEx: the remote manifest did not download: %s", errorStr.c_str());
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_DOWNLOAD_MANIFEST, task.identifier, errorStr, errorCode,
                            errorCodeInternal);
        _updateState = State::FAIL_TO_UPDATE;
    } else {
        unitFailed(task.identifier, errorStr, errorCode, errorCodeInternal);
    }
}

void AssetsManagerEx::unitFailed(const std::string& assetId, const std::string& message, int errorCode,
                                 int errorCodeInternal)
{
    auto unit = _downloadUnits.find(assetId);
    if (unit != _downloadUnits.end()) {
        --_totalWaitToDownload;
        // Kept whole, with address and target path, so downloadFailedAssets can start it again
        // without consulting the manifest.
        _failedUnits.emplace(unit->second.assetId, unit->second);
        _fileUtils->removeFile(unit->second.storagePath);
    }
    log("AssetsManagerEx: asset '%s' failed: %s", assetId.c_str(), message.c_str());
    dispatchUpdateEvent(EventAssetsManagerEx::ERROR_UPDATING, assetId, message, errorCode, errorCodeInternal);
    // Pending in the saved manifest means a resumed update does not take this asset for
    // downloaded.
    _tempManifest->setAssetDownloadState(assetId, Manifest::PENDING);
    _currentConcurrentTask = std::max(0, _currentConcurrentTask - 1);
    startQueuedDownloads();
}

void AssetsManagerEx::onProgress(double total, double downloaded, const std::string&, const std::string& customId)
{
    PhaseKeepAlive keepAlive(this);
    if (customId == VERSION_ID || customId == MANIFEST_ID) {
        // A total of zero or -1 gives no ratio, so the previous percentage stands.
        if (total > 0)
            _percent = static_cast<float>(std::clamp(downloaded * 100.0 / total, 0.0, 100.0));
        dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_PROGRESSION, customId);
        return;
    }

    // No entry yet means this is the unit's first report, the one moment its announced size may be
    // added; later reports would count it again.
    if (_downloadedSize.find(customId) == _downloadedSize.end()) {
        _tempManifest->setAssetDownloadState(customId, Manifest::DOWNLOADING);
        auto unit = _downloadUnits.find(customId);
        if (unit != _downloadUnits.end() && unit->second.size == 0) {
            _totalSize += total;
            ++_sizeCollected;
            if (_sizeCollected == _totalToDownload)
                _totalEnabled = true;
            // An unknown size (-1) counts as none.
            _unitBytes[customId] = std::max(0.0, total);
            _phaseBytes += std::max(0.0, total);
        }
    }
    setReceivedBytes(customId, downloaded);
    // Listeners hear of whole-percent steps only, however often the downloader reports.
    if (_updateState == State::UPDATING && raiseBytePercent())
        dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_PROGRESSION, customId);
}

void AssetsManagerEx::setReceivedBytes(const std::string& assetId, double received)
{
    // Byte counts are whole numbers, so the running sum stays exact.
    auto size = _unitBytes.find(assetId);
    const double limit = size == _unitBytes.end() ? 0.0 : size->second;
    double& entry = _downloadedSize[assetId];
    // Adds only the change since the last report, both ends capped at the unit's size. For a size
    // of 100, going from 40 to 70 adds 30, then 120 adds 30 more, and a final 100 adds nothing.
    _countedBytes += std::clamp(received, 0.0, limit) - std::clamp(entry, 0.0, limit);
    entry = received;
}

float AssetsManagerEx::bytePercent() const
{
    // Avoids dividing by zero when no unit has bytes.
    if (_phaseBytes <= 0)
        return _percentByFile;
    return static_cast<float>(std::clamp(100.0 * _countedBytes / _phaseBytes, 0.0, 100.0));
}

bool AssetsManagerEx::raiseBytePercent()
{
    // Every unit sized: by the manifest or its first report, or finished.
    if (!_totalEnabled && _unitBytes.size() < _downloadUnits.size())
        return false;
    const float percent = bytePercent();
    // Going from 75.2 to 75.9 is no rise and leaves the stored value alone; a lower figure is
    // refused too, so the percentage never falls within a phase.
    if (static_cast<int>(percent) <= static_cast<int>(_percent))
        return false;
    _percent = percent;
    return true;
}

void AssetsManagerEx::resetPhaseProgress()
{
    // The manifest download used the same field; left at 100, it would block every rise in the
    // phase.
    _percent = _percentByFile = 0;
    _downloadedSize.clear();
    _unitBytes.clear();
    _phaseBytes = 0;
    _countedBytes = 0;
}

void AssetsManagerEx::finishDownloads()
{
    // One failed unit is enough to withhold installation. The states are saved first, so the
    // assets that did arrive are remembered for a later run.
    if (!_failedUnits.empty()) {
        _tempManifest->saveToFile(_tempManifestPath);
        _updateState = State::FAIL_TO_UPDATE;
        dispatchUpdateEvent(EventAssetsManagerEx::UPDATE_FAILED);
    } else if (_updateState == State::UPDATING) {
        updateSucceed();
    }
}

void AssetsManagerEx::downloadAssetUnits(const DownloadUnits& units)
{
    if (!_inited) {
        dispatchUpdateEvent(EventAssetsManagerEx::ERROR_NO_LOCAL_MANIFEST);
        return;
    }
    // A running phase is not restarted, so a listener asking for a retry from inside an event
    // cannot reset the counters under it.
    if (_updateState == State::UPDATING || !_localManifest->isLoaded() || !_remoteManifest ||
        !_remoteManifest->isLoaded())
        return;

    _updateState = State::UPDATING;
    // Copied before the phase state is reset: units may be the failed list.
    const DownloadUnits copy = units;
    _downloadUnits.clear();
    resetPhaseProgress();
    // Set before batchDownload, because startQueuedDownloads reads a waiting count of zero as a
    // finished phase.
    _totalToDownload = _totalWaitToDownload = static_cast<int>(copy.size());
    _nextSavePoint = 0;
    _totalEnabled = false;
    _sizeCollected = 0;
    _totalSize = 0;
    if (!copy.empty()) {
        _downloadUnits = copy;
        batchDownload();
    } else {
        // Nothing to fetch still goes through the normal ending, which installs unless failed
        // units remain.
        finishDownloads();
    }
}

void AssetsManagerEx::downloadFailedAssets()
{
    // Without initialisation the call goes on, so that downloadAssetUnits reports the missing
    // local manifest to listeners.
    if (_inited && _failedUnits.empty()) {
        log("AssetsManagerEx: no failed assets to download again");
        return;
    }
    PhaseKeepAlive keepAlive(this);
    downloadAssetUnits(_failedUnits);
}

} // namespace extension
} // namespace e2d
