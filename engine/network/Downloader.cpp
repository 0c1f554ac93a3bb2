/*
 * Forwards download requests to a DownloaderCurl and routes its notifications to the public
 * callbacks. The create calls reject bad arguments through onTaskError and return null; an
 * accepted request becomes a shared DownloadTask whose platform part comes from _impl. Results
 * come back through the two lambdas set in the constructor, which look up the public callbacks at
 * each event, so these may be assigned after construction.
 */
#include "network/Downloader.h"

#include "base/Log.h"
#include "network/DownloaderCurl.h"

namespace e2d {
namespace network {

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) : _impl(new DownloaderCurl(hints))
{
    // Both lambdas capture this, so _impl must be gone before the callback members are.
    _impl->onProgress = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                               int64_t totalBytesExpected, IDownloaderImpl::TransferFunction&) {
        // Copies throughout: a callback may destroy this downloader.
        auto progress = onTaskProgress;
        if (progress)
            progress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                             const std::string& errorText, std::vector<unsigned char>& data) {
        dispatchFinish(task, errorCode, errorCodeInternal, errorText, data);
    };
}

Downloader::~Downloader()
{
    _impl.reset();
}

// Picks one callback from the result: a non-zero code goes to onTaskError, otherwise a non-empty
// storagePath selects the file callback and an empty one the data callback. The chosen function is
// copied before the call, and no member is touched after it.
void Downloader::dispatchFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                                const std::string& errorText, std::vector<unsigned char>& data)
{
    if (errorCode != 0) {
        auto error = onTaskError;
        if (error)
            error(task, errorCode, errorCodeInternal, errorText);
    } else if (!task.storagePath.empty()) {
        auto success = onFileTaskSuccess;
        if (success)
            success(task);
    } else {
        auto success = onDataTaskSuccess;
        if (success)
            success(task, data);
    }
}

Downloader::Task Downloader::createDownloadDataTask(const std::string& url, const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->url = url;
    task->identifier = identifier;
    if (url.empty()) {
        log("refusing data download '%s': the URL is empty", identifier.c_str());
        if (onTaskError)
            onTaskError(*task, -1, 0, "URL or is empty.");
        return nullptr;
    }
    // The implementation keeps its own reference to the task, so the transfer goes on even if the
    // caller drops the returned handle.
    task->implTask.reset(_impl->createPlatformTask(task));
    return task;
}

Downloader::Task Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                                    const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->url = url;
    task->storagePath = storagePath;
    task->identifier = identifier;
    if (url.empty() || storagePath.empty()) {
        log("refusing file download '%s': the URL or the storage path is empty", identifier.c_str());
        if (onTaskError)
            onTaskError(*task, -1, 0, "URL or storage path is empty.");
        return nullptr;
    }
    // Checked before the platform task is made, so a refused path starts no transfer.
    if (!DownloaderCurl::isSafeStoragePath(storagePath)) {
        if (onTaskError)
            onTaskError(*task, -1, 0, "Storage path is not safe.");
        return nullptr;
    }
    task->implTask.reset(_impl->createPlatformTask(task));
    return task;
}

} // namespace network
} // namespace e2d
