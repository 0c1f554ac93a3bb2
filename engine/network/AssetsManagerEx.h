#pragma once
// Keeps a writable copy of the application's resources up to date against
// a manifest published on a server. The caller gives the newest version (or
// "" to learn it from the remote manifest); `checkUpdate` finds out whether
// it is newer, `update` fetches the remote manifest and, called again, runs
// the download phase and installs. Every step is reported synchronously as
// an EventAssetsManagerEx through the Director's event dispatcher, so
// listeners may call back into the updater from inside an event.
//
// Folders: the storage folder receives the installed files and
// "update.manifest"; the temporary folder (the storage path with "_temp"
// before its final '/') receives every downloaded file and
// "project.manifest.temp", which records per-asset download states so that
// an interrupted update resumes. Nothing reaches the storage folder before
// the whole update has arrived and every file matched its manifest checksum
// (MD5, then the verify callback when one is set). Archives are unpacked
// inside the temporary folder (names checked, see ArchiveExtractor); a
// failure there fails the update without installing it. The cached
// manifest is moved in last, after every file.
//
// Progress: every event carries the byte percentage and the file
// percentage of the download phase. The byte percentage counts each unit's
// bytes up to its size (the manifest's, or the size the server announced for
// one the manifest gives none), a finished unit as whole; it stays within 0
// to 100, never falls within a phase, and reaches 100 when every unit has
// arrived. A phase without bytes to fetch follows the file percentage.
//
// Downloads run on the file downloader, whose callbacks arrive on the main
// thread. Main thread only.

#include "base/Ref.h"
#include "network/EventAssetsManagerEx.h"
#include "network/Manifest.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class EventDispatcher;
class FileUtils;

namespace network {
class Downloader;
struct DownloadTask;
} // namespace network

namespace extension {

class AssetsManagerEx : public Ref {
public:
    enum class State {
        UNCHECKED = 0,
        PREDOWNLOAD_VERSION = 1,
        DOWNLOADING_VERSION = 2,
        VERSION_LOADED = 3,
        PREDOWNLOAD_MANIFEST = 4,
        DOWNLOADING_MANIFEST = 5,
        MANIFEST_LOADED = 6,
        NEED_UPDATE = 7,
        UPDATING = 8,
        UNZIPPING = 9,
        UP_TO_DATE = 10,
        FAIL_TO_UPDATE = 11,
    };

    enum class UpdateEntry : char { NONE = 0, CHECK = 1, UPDATE = 2 };

    static const std::string VERSION_ID;  // "@version"
    static const std::string MANIFEST_ID; // "@manifest"

    // Autoreleased; null when allocation fails.
    static AssetsManagerEx* create(const std::string& baseUrl, const std::string& manifestUrl,
                                   const std::string& storagePath, const std::string& remoteVersion,
                                   const std::string& remoteManifestName);

    AssetsManagerEx(const std::string& baseUrl, const std::string& manifestUrl, const std::string& storagePath,
                    const std::string& remoteVersion, const std::string& remoteManifestName);
    ~AssetsManagerEx() override;

    void checkUpdate();
    void update();
    // Runs a phase over the units that failed; nothing when none failed.
    void downloadFailedAssets();

    State getState() const { return _updateState; }
    const std::string& getStoragePath() const { return _storagePath; }
    Manifest* getLocalManifest() const { return _localManifest; }
    Manifest* getRemoteManifest() const { return _remoteManifest; }

    int getMaxConcurrentTask() const { return _maxConcurrentTask; }
    // At least 1; the downloader keeps the limit it was created with.
    void setMaxConcurrentTask(int max);

    int getTotalToDownload() const { return _totalToDownload; }
    int getTotalWaitToDownload() const { return _totalWaitToDownload; }
    double getTotalSize() const { return _totalSize; }
    bool getNeedRestart() const { return _needRestart; }

    // An extra check of each downloaded file, after its MD5 matched.
    void setVerifyCallback(const std::function<bool(const std::string& path, Manifest::Asset asset)>& callback)
    {
        _verifyCallback = callback;
    }
    // Replaces the built-in version comparison (>= 0: local is current).
    void setVersionCompareHandle(const std::function<int(const std::string&, const std::string&)>& handle)
    {
        _versionCompareHandle = handle;
    }

protected:
    // The downloader's handlers.
    virtual void onError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                         const std::string& errorStr);
    virtual void onProgress(double total, double downloaded, const std::string& url, const std::string& customId);
    virtual void onSuccess(const std::string& srcUrl, const std::string& storagePath, const std::string& customId);

private:
    void setStoragePath(const std::string& storagePath);
    void initManifests();
    void loadLocalManifest();
    void dispatchUpdateEvent(EventAssetsManagerEx::EventCode code, const std::string& assetId = "",
                             const std::string& message = "", int curleCode = 0, int curlmCode = 0);

    // Check and update flow.
    // The opening of checkUpdate and update: false (logged, ERROR_NO_LOCAL_MANIFEST
    // dispatched) without a loaded local manifest, else the entry is set.
    bool startEntry(UpdateEntry entry, const char* action);
    // When the local manifest is newer than the remote one: up to date, the
    // temporary folder removed and ALREADY_UP_TO_DATE dispatched (true).
    bool finishIfUpToDate();
    void downloadVersion();
    void parseVersion();
    void downloadManifest();
    void parseManifest();
    void estimateTotalSize();
    void startUpdate();

    // Download phase.
    void batchDownload();
    void startQueuedDownloads();
    void unitSucceeded(const std::string& assetId);
    void unitFailed(const std::string& assetId, const std::string& message, int errorCode, int errorCodeInternal);
    void finishDownloads();
    void downloadAssetUnits(const DownloadUnits& units);
    bool verifyDownloadedAsset(const std::string& storagePath, const Manifest::Asset& asset) const;
    // Records a unit's received bytes (the downloader's count).
    void setReceivedBytes(const std::string& assetId, double received);
    // The phase's byte percentage as the received bytes give it now.
    float bytePercent() const;
    // Raises the byte percentage to bytePercent() once every unit's size is
    // known; true when its whole-number part rose.
    bool raiseBytePercent();
    void resetPhaseProgress();

    // Installation.
    void updateSucceed();
    bool extractArchives();
    bool decompressDownloadedZip(const std::string& customId, const std::string& zipFile);
    bool decompress(const std::string& zip);
    bool mergeTemporaryFolder();
    void installFailed();

    std::string _eventName;
    EventDispatcher* _eventDispatcher = nullptr;
    FileUtils* _fileUtils = nullptr;
    State _updateState = State::UNCHECKED;
    std::string _packageUrl; // the base URL
    std::string _remoteVersion;
    std::string _remoteManifestName;
    std::shared_ptr<network::Downloader> _downloader;
    const std::unordered_map<std::string, Manifest::Asset>* _localAssets = nullptr;
    // Archives of the current phase by asset id, unpacked at installation.
    std::map<std::string, std::string> _compressedFiles;
    std::string _storagePath;
    std::string _tempStoragePath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _manifestUrl;
    Manifest* _localManifest = nullptr;
    Manifest* _tempManifest = nullptr;
    Manifest* _remoteManifest = nullptr;
    bool _needRestart = false;
    UpdateEntry _updateEntry = UpdateEntry::NONE;

    DownloadUnits _downloadUnits;
    DownloadUnits _failedUnits;
    std::vector<std::string> _queue; // taken from the back
    int _maxConcurrentTask = 32;
    int _currentConcurrentTask = 0;
    float _percent = 0;
    float _percentByFile = 0;
    bool _totalEnabled = false;
    int _sizeCollected = 0;
    double _totalSize = 0;
    std::unordered_map<std::string, double> _downloadedSize;
    // The bytes each unit of the phase counts for in the byte percentage,
    // their sum (unlike _totalSize, never lowered as units finish), and the
    // received bytes counted so far, each unit's only up to its size.
    std::unordered_map<std::string, double> _unitBytes;
    double _phaseBytes = 0;
    double _countedBytes = 0;
    int _totalToDownload = 0;
    int _totalWaitToDownload = 0;
    float _nextSavePoint = 0;

    std::function<int(const std::string&, const std::string&)> _versionCompareHandle;
    std::function<bool(const std::string&, Manifest::Asset)> _verifyCallback;
    bool _inited = false;
};

} // namespace extension
} // namespace e2d
