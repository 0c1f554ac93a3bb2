#pragma once
// The implementation behind Downloader: transfers run on one worker thread
// (DownloaderCurlWorker); its events are posted to the scheduler of the
// director seam (taken at construction, which must outlive this object) and
// turned into onProgress and onFinish on the main thread.
//
// Throttle: a new task starts at once while the queue holds fewer entries
// than countOfMaxProcessingTasks (leaving an empty entry behind), else it
// waits in the queue; each finished task drops the leading empty entries
// and starts the first waiting task.
//
// File tasks: the body goes to <path><suffix> and is renamed to <path> when
// complete; with an empty suffix, <path>.download is used and nothing is
// kept for resuming. A partial file left by destroying the downloader (or by
// the process ending) is resumed by the next task for the same path.
// Relative storage paths are placed below the documents root.
//
// Main thread only.

#include "network/Downloader.h"
#include "network/IDownloaderImpl.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class Scheduler;

namespace network {

class DownloaderCurlWorker;

class DownloadTaskCurl : public IDownloadTask {
public:
    explicit DownloadTaskCurl(uint64_t transferId) : transferId(transferId) {}
    const uint64_t transferId; // identifies the transfer; owns nothing
};

class DownloaderCurl : public IDownloaderImpl {
public:
    explicit DownloaderCurl(const DownloaderHints& hints);
    // Cancels every task: no notification follows; resumable partial files stay.
    ~DownloaderCurl() override;

    IDownloadTask* createPlatformTask(const std::shared_ptr<const DownloadTask>& task) override;

    const DownloaderHints& getHints() const { return _hints; }

    // Where relative storage paths go; empty (the default) means the
    // writable path of FileUtils.
    static void setDocumentsRoot(const std::string& folder);
    static std::string getDocumentsRoot();

    // False (logged) for a path that could leave its folder: a ".."
    // component, a backslash or a NUL byte; also for "file://" followed by a
    // relative path.
    static bool isSafeStoragePath(const std::string& storagePath);

    // The absolute path a storage path is written to ("" when unusable).
    static std::string resolveStoragePath(const std::string& storagePath);

    // For tests: entries of the throttle queue, 0 for an empty entry, else
    // the transfer id of a waiting task.
    std::vector<uint64_t> getQueueForTesting() const;

    struct Core;

private:
    DownloaderHints _hints;
    std::shared_ptr<Core> _core;
    std::unique_ptr<DownloaderCurlWorker> _worker;
};

} // namespace network
} // namespace e2d
