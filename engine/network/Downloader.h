#pragma once
// Downloads URLs into memory (data tasks) or into files (file tasks) and
// reports through four callbacks, always on the main thread: progress (zero
// or more times), then exactly one of success or error per task. Destroying
// the downloader cancels its tasks; nothing is reported afterwards.
//
// Error codes: 0 success; -1 bad arguments to a create call (reported
// synchronously, inside the call); -2 the downloaded file could not be put
// in place; -3 the transfer failed, or a file task got an HTTP status of 400
// or more. A data task succeeds with the body whatever the HTTP status.
//
// Storage paths: absolute, or relative to the documents root (see
// DownloaderCurl); a path with a ".." component, a backslash or a NUL byte
// is refused with -1, so names taken from outside data cannot climb out.

#include "network/IDownloaderImpl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace network {

struct DownloaderHints {
    uint32_t countOfMaxProcessingTasks = 6;
    uint32_t timeoutInSeconds = 45; // longest silence; 0 = the default (60)
    std::string tempFileNameSuffix = ".tmp";
    // Largest body a data task keeps in memory and largest file a file task
    // writes (resumed bytes included); a bigger answer fails the task with -3.
    int64_t maxDataTaskBytes = int64_t(64) << 20;
    int64_t maxFileTaskBytes = int64_t(1) << 30;
};

struct DownloadTask {
    virtual ~DownloadTask() = default;

    std::string identifier;
    std::string url;
    std::string storagePath; // empty for a data task
    std::unique_ptr<IDownloadTask> implTask;
};

class Downloader {
public:
    using Task = std::shared_ptr<const DownloadTask>;

    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    Task createDownloadDataTask(const std::string& url, const std::string& identifier = "");
    Task createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                const std::string& identifier = "");

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorText)>
        onTaskError;

private:
    void dispatchFinish(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorText,
                        std::vector<unsigned char>& data);

    std::unique_ptr<IDownloaderImpl> _impl; // destroyed first, before the callbacks
};

} // namespace network
} // namespace e2d
