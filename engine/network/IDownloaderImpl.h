#pragma once
// The seam between Downloader and the machinery that moves the bytes. An
// implementation reports through its two members, on the main thread only:
// progress (zero or more times per task), then finish exactly once, unless
// the implementation is destroyed first, after which it reports nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace network {

struct DownloadTask;

// An implementation's per-task record; deleted with its DownloadTask.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

class IDownloaderImpl {
public:
    virtual ~IDownloaderImpl() = default;

    // Moves buffered body bytes into (buffer, length), whole chunks only;
    // returns how many it moved.
    using TransferFunction = std::function<int64_t(void* buffer, int64_t length)>;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected, TransferFunction& transferDataToBuffer)>
        onProgress;
    // errorCode 0 on success; data holds the body of a successful data task.
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorText,
                       std::vector<unsigned char>& data)>
        onFinish;

    // Starts (or queues) the transfer of the task; the caller owns the result.
    virtual IDownloadTask* createPlatformTask(const std::shared_ptr<const DownloadTask>& task) = 0;
};

} // namespace network
} // namespace e2d
