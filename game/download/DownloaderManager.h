#pragma once
// The game's download queue. Resource files are fetched from the download
// URL into the save folder on request: new names join the end of the wait
// list and the queue takes from the end (the newest request first), running
// at most getMaxDownCount() downloads at once over the engine downloader.
//
// File states: 0 reset (the next request queues it again), 1 missing, 2
// queued, 3 downloading, 5 present. Completions reach the scripts through
// listeners 35 (file, "", ""), 36 (file, received, expected) and 37
// (file, "", ""), and native requesters through DownEvents.
//
// While the singleton exists it is the installed MapDownloads. Main thread
// only; the downloader delivers its callbacks on the main thread.

#include "download/DownEvent.h"
#include "world/MapDownloads.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

namespace network {
class Downloader;
struct DownloadTask;
} // namespace network

class DownloaderManager : public MapDownloads {
public:
    enum State { kReset = 0, kMissing = 1, kQueued = 2, kDownloading = 3 };

    static constexpr int kDoneListener = 35;
    static constexpr int kProgressListener = 36;
    static constexpr int kFailedListener = 37;

    static DownloaderManager* getInstance();
    // Drops the queue, its downloader (running downloads end) and its
    // listeners without calling them.
    static void destoryInstance();

    // A further queue with an engine downloader of its own (scripts' "new");
    // the map's downloads keep going through the singleton.
    DownloaderManager();
    ~DownloaderManager() override;

    // Process-wide, kept across the singleton's life; off at start.
    static void setCanDownload(bool can);
    static bool getCanDownload();

    void setDownUrl(const std::string& url);
    const std::string& getDownUrl() const { return _downUrl; }
    void setDownloaderSavePath(const std::string& path);
    const std::string& getDownloaderSavePath() const { return _savePath; }
    void setCanForceDown(bool force) { _forceDown = force; }
    bool getCanForceDown() const { return _forceDown; }
    void setMaxDownCount(int count) { _maxDownloads = count; }
    int getMaxDownCount() const { return _maxDownloads; }
    int getWaitDownDount() const { return static_cast<int>(_waitList.size()); }
    int getRunningDownCount() const { return _runningDownloads; }

    int getDownLoaderState(const std::string& file) override;
    void setDownLoadState(const std::string& file, int state) override;

    // False when downloads are off, the name is empty or unsafe, or the save
    // path or URL is unset. True otherwise, also when nothing was queued
    // because the file is already queued, downloading or present.
    bool requestAdd(const std::string& file, bool reset = false);
    // requestAdd, then an unarmed event for the file (autoreleased; the
    // queue keeps one reference), or null when refused. For a file that is
    // already present the event is called on the next frame.
    DownEvent* requestAddWithCallBack(const std::string& file, bool reset,
                                      std::function<void(const std::string&)> callback) override;

    void queueDowload();
    // Takes the file off the wait list; a file that was waiting there is
    // missing again, so that the next request queues it.
    void remDownFile(const std::string& file, bool releaseListeners) override;
    // destoryInstance.
    void destroySingleton() override;
    void clearDown();

    // Unpacks a ZIP archive into its own folder. False when the path has no
    // folder, the archive cannot be read or an entry name would leave the
    // folder.
    static bool decompress(const std::string& archivePath);

    virtual void onDownloadSuccess(const std::string& url, const std::string& storagePath,
                                   const std::string& identifier);

private:
    // The singleton: the map's downloads go through it while it lives.
    struct ServesMap {};
    explicit DownloaderManager(ServesMap);

    void onDownloadError(const std::string& identifier);
    void onDownloadProgress(const std::string& identifier, int64_t received, int64_t expected);
    void fireListeners(const std::string& file);
    void dropListeners(const std::string& file);
    void releaseSlot();

    std::string _savePath;
    std::string _downUrl;
    std::vector<std::string> _waitList;
    bool _forceDown = false;
    std::shared_ptr<network::Downloader> _downloader;
    std::unordered_map<std::string, int> _states;
    std::unordered_map<std::string, std::vector<DownEvent*>> _listeners;
    int _maxDownloads = 3;
    int _runningDownloads = 0;
    MapDownloads* _previousMapDownloads = nullptr;
};

} // namespace e2d
