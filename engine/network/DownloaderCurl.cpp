/*
 * Runs the main-thread side of downloads: it turns a task into a Spec, starts it or lets it wait,
 * and turns worker events back into callbacks. createPlatformTask() stores a Wrapper under a fresh
 * id and hands its Spec to the worker; the worker's sink posts each event to the scheduler, where
 * Core::deliver() finds the Wrapper by that id. The posted functions share ownership of Core, so
 * they can still run after the downloader is gone. The destructor relies on that and on a fixed
 * order of steps.
 */
#include "network/DownloaderCurl.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "network/CurlGlobal.h"
#include "network/DownloaderCurlWorker.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <cstring>

namespace e2d {
namespace network {

namespace {

std::string& downloaderDocumentsRoot()
{
    static std::string root;
    return root;
}

const char kFileScheme[] = "file://";

} // namespace

// Main-thread state, shared with the functions posted to the scheduler so
// that they find it (and see `outer` cleared) after the downloader is gone.
struct DownloaderCurl::Core {
    struct Wrapper {
        std::shared_ptr<const DownloadTask> task; // kept alive while the transfer runs
        DownloaderCurlWorker::Spec spec;
        std::deque<std::vector<unsigned char>> chunks;
        int64_t bytesReceived = 0;      // held in chunks now
        int64_t totalBytesReceived = 0; // ever added

        // Moves whole chunks only, from the front, and stops at the first that does not fit. With
        // chunks of 300 and 500 bytes and a buffer of 600, it copies and returns 300 and leaves
        // bytesReceived at 500. A buffer smaller than the first chunk gets nothing.
        int64_t transferDataToBuffer(void* buffer, int64_t length)
        {
            int64_t copied = 0;
            while (!chunks.empty() && copied + static_cast<int64_t>(chunks.front().size()) <= length) {
                const std::vector<unsigned char>& chunk = chunks.front();
                if (!chunk.empty())
                    std::memcpy(static_cast<unsigned char*>(buffer) + copied, chunk.data(), chunk.size());
                copied += static_cast<int64_t>(chunk.size());
                chunks.pop_front();
            }
            bytesReceived -= copied;
            return copied;
        }
    };

    DownloaderCurl* outer = nullptr; // null once the downloader is destroyed
    DownloaderCurlWorker* worker = nullptr;
    std::map<uint64_t, Wrapper> tasks;
    std::deque<uint64_t> queue; // 0 = empty entry, else a waiting transfer
    // Starts at 1 because 0 marks an empty entry in the queue.
    uint64_t nextId = 1;

    void startTransfer(uint64_t id)
    {
        auto it = tasks.find(id);
        if (it != tasks.end() && worker)
            worker->start(it->second.spec);
    }

    // Starts at most one waiting transfer per call.
    void advanceQueue()
    {
        while (!queue.empty()) {
            const uint64_t front = queue.front();
            queue.pop_front();
            if (front != 0) {
                startTransfer(front);
                break;
            }
        }
    }

    void deliver(DownloaderCurlWorker::Event& event)
    {
        if (!outer)
            return; // cancelled: absorbed without a word
        auto it = tasks.find(event.id);
        if (it == tasks.end())
            return;
        Wrapper& wrapper = it->second;
        switch (event.kind) {
        case DownloaderCurlWorker::Event::DATA: {
            const int64_t size = static_cast<int64_t>(event.bytes.size());
            wrapper.chunks.push_back(std::move(event.bytes));
            wrapper.bytesReceived += size;
            wrapper.totalBytesReceived += size;
            TransferFunction transfer = [&wrapper](void* buffer, int64_t length) {
                return wrapper.transferDataToBuffer(buffer, length);
            };
            // A copy: the callback may destroy the downloader and with it
            // the member being called.
            auto progress = outer->onProgress;
            if (progress)
                progress(*wrapper.task, wrapper.bytesReceived, wrapper.totalBytesReceived, event.expected, transfer);
            return;
        }
        case DownloaderCurlWorker::Event::FILE_PROGRESS: {
            TransferFunction none;
            auto progress = outer->onProgress;
            if (progress)
                progress(*wrapper.task, event.chunk, event.total, event.expected, none);
            return;
        }
        case DownloaderCurlWorker::Event::FINISHED: {
            // Holds the task past the erase below, which destroys the wrapper and its reference.
            const std::shared_ptr<const DownloadTask> task = wrapper.task;
            std::vector<unsigned char> data;
            if (event.code == 0 && !wrapper.spec.isFile) {
                // Sized for the whole body, then cut to what was still in the chunks: of 800 bytes
                // received with 300 already taken by a progress callback, 500 remain.
                data.resize(static_cast<size_t>(wrapper.totalBytesReceived));
                data.resize(
                    static_cast<size_t>(wrapper.transferDataToBuffer(data.data(), static_cast<int64_t>(data.size()))));
            }
            tasks.erase(it);
            auto finish = outer->onFinish;
            if (finish)
                finish(*task, event.code, event.internal, event.text, data);
            // Read again because the finish callback may have destroyed the downloader; Core
            // itself is kept alive by the posted function that is running.
            if (outer)
                advanceQueue();
            return;
        }
        }
    }
};

DownloaderCurl::DownloaderCurl(const DownloaderHints& hints) : _hints(hints), _core(std::make_shared<Core>())
{
    if (_hints.countOfMaxProcessingTasks == 0) {
        // Nothing would ever start.
        log("downloader: a task limit of 0 would start nothing; using 1");
        _hints.countOfMaxProcessingTasks = 1;
    }
    // Must come before the worker is made, since its thread uses libcurl.
    CurlGlobal::ensure();
    _core->outer = this;
    Scheduler* scheduler = DirectorSeam::scheduler();
    if (!scheduler)
        log("downloader: no scheduler; downloads will report nothing");
    std::shared_ptr<Core> core = _core;
    _worker = std::make_unique<DownloaderCurlWorker>([scheduler, core](DownloaderCurlWorker::Event&& event) {
        if (!scheduler)
            return;
        // Runs on the worker thread. The shared pointer keeps the posted function copyable without
        // copying the body bytes, and lets deliver() move them out.
        auto shared = std::make_shared<DownloaderCurlWorker::Event>(std::move(event));
        scheduler->performFunctionInEngineThread([core, shared] { core->deliver(*shared); });
    });
    _core->worker = _worker.get();
}

DownloaderCurl::~DownloaderCurl()
{
    // Clearing outer first silences events already posted. Resetting _worker joins its thread, so
    // no further event is made after that, and the tasks go last.
    _core->outer = nullptr;
    _core->queue.clear();
    _core->worker = nullptr;
    _worker.reset();
    _core->tasks.clear();
}

IDownloadTask* DownloaderCurl::createPlatformTask(const std::shared_ptr<const DownloadTask>& task)
{
    const uint64_t id = _core->nextId++;
    Core::Wrapper wrapper;
    wrapper.task = task;
    DownloaderCurlWorker::Spec& spec = wrapper.spec;
    spec.id = id;
    spec.url = task->url;
    spec.isFile = !task->storagePath.empty();
    spec.maxBytes = spec.isFile ? _hints.maxFileTaskBytes : _hints.maxDataTaskBytes;
    spec.timeoutSeconds = _hints.timeoutInSeconds != 0 ? static_cast<long>(_hints.timeoutInSeconds) : 60L;
    if (spec.isFile) {
        spec.destination = resolveStoragePath(task->storagePath);
        if (spec.destination.empty()) {
            // Not reported here: the worker sends this text back as error -2, so the failure takes
            // the same path as other results.
            spec.presetFileError = "Downloader: cannot store to " + task->storagePath;
        } else if (_hints.tempFileNameSuffix.empty()) {
            spec.tempPath = spec.destination + ".download";
        } else {
            // For /docs/a.bin and .tmp this gives /docs/a.bin.tmp and /docs/a.bin.tmp.validator.
            // An empty validatorPath, as in the branch above, turns resuming off.
            spec.tempPath = spec.destination + _hints.tempFileNameSuffix;
            spec.validatorPath = spec.tempPath + ".validator";
        }
    }
    // Stored before the start, since startTransfer() looks the id up here.
    _core->tasks[id] = std::move(wrapper);

    // With a limit of 6, the first six tasks start at once and leave six zeros; a seventh made
    // before any finishes is queued as its id, 7.
    if (_core->queue.size() < _hints.countOfMaxProcessingTasks) {
        _core->startTransfer(id);
        _core->queue.push_back(0);
    } else {
        _core->queue.push_back(id);
    }
    return new DownloadTaskCurl(id);
}

std::vector<uint64_t> DownloaderCurl::getQueueForTesting() const
{
    return std::vector<uint64_t>(_core->queue.begin(), _core->queue.end());
}

void DownloaderCurl::setDocumentsRoot(const std::string& folder)
{
    downloaderDocumentsRoot() = folder;
}

std::string DownloaderCurl::getDocumentsRoot()
{
    const std::string& root = downloaderDocumentsRoot();
    return root.empty() ? FileUtils::getInstance()->getWritablePath() : root;
}

bool DownloaderCurl::isSafeStoragePath(const std::string& storagePath)
{
    std::string path = storagePath;
    if (path.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0) {
        path.erase(0, sizeof kFileScheme - 1);
        if (path.empty() || path[0] != '/') {
            log("refusing storage path '%s': a file URL must hold an absolute path", storagePath.c_str());
            return false;
        }
    }
    // Leading slashes are skipped so that an absolute path can go through the relative-name check:
    // /data/x.bin is judged as data/x.bin. An empty path, or one made of slashes alone, is refused
    // here.
    const size_t start = path.find_first_not_of('/');
    if (start == std::string::npos) {
        log("refusing storage path '%s': it names no file", storagePath.c_str());
        return false;
    }
    return isSafeRelativeName(path.substr(start));
}

std::string DownloaderCurl::resolveStoragePath(const std::string& storagePath)
{
    if (!isSafeStoragePath(storagePath))
        return std::string();
    std::string path = storagePath;
    if (path.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0)
        path.erase(0, sizeof kFileScheme - 1);
    // The check above has refused empty paths, so a first character exists.
    if (path[0] == '/')
        return path;
    return joinSafeName(getDocumentsRoot(), path);
}

} // namespace network
} // namespace e2d
