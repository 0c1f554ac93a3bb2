#pragma once
// The transfer thread behind DownloaderCurl: every started transfer runs on
// it, many at once. It never touches the main thread's state; it reports
// events through the sink, which is called on this thread and must only
// hand them on (DownloaderCurl posts them to the scheduler).
//
// File transfers write into their temp path and rename it over the
// destination when the answer is complete and its status below 400. When
// the answer carries a validator (ETag, else Last-Modified) it is kept in
// the validator file beside the temp file, so a transfer cut short (by
// stop, or by the process ending) can be resumed with a Range request that
// only holds while the remote file is unchanged (If-Range). Any other end
// removes both files.
//
// Threads: start() from any thread; the destructor from the owner's thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2d {
namespace network {

class DownloaderCurlWorker {
public:
    struct Spec {
        uint64_t id = 0;
        bool isFile = false;
        std::string url;
        std::string destination;   // file tasks: the final path
        std::string tempPath;      // file tasks: where the body is written
        std::string validatorPath; // file tasks: "" when resuming is off
        long timeoutSeconds = 60;
        int64_t maxBytes = 0; // most body bytes kept (data) or in the file (file)
        // When set, the transfer fails at once with -2 and this text.
        std::string presetFileError;
    };

    struct Event {
        enum Kind { DATA, FILE_PROGRESS, FINISHED };
        Kind kind = FINISHED;
        uint64_t id = 0;
        std::vector<unsigned char> bytes; // DATA: the chunk
        int64_t chunk = 0;                // FILE_PROGRESS: bytes of the latest write
        int64_t total = 0;                // FILE_PROGRESS: bytes in the file so far
        int64_t expected = -1;            // DATA, FILE_PROGRESS: size of the whole body, -1 unknown
        int code = 0;                     // FINISHED: 0, -2 or -3
        int internal = 0;
        std::string text;
    };

    using Sink = std::function<void(Event&& event)>;

    explicit DownloaderCurlWorker(Sink sink);
    // Stops every transfer (resumable partial files stay) and joins.
    ~DownloaderCurlWorker();
    DownloaderCurlWorker(const DownloaderCurlWorker&) = delete;
    DownloaderCurlWorker& operator=(const DownloaderCurlWorker&) = delete;

    void start(Spec spec);

    // Hands an event to the sink (transfer thread; used by the callbacks).
    void emit(Event&& event) { _sink(std::move(event)); }

    struct Active; // one running transfer (defined in the source)

private:
    void run();
    void begin(const Spec& spec);
    void complete(Active& active, int curlResult);
    void stopActive(Active& active);

    Sink _sink;
    void* _multi = nullptr; // the transfer library's multi handle
    std::thread _thread;

    std::mutex _mutex; // guards _inbox and _stopping
    std::vector<Spec> _inbox;
    bool _stopping = false;

    // Transfer thread only.
    std::map<void*, std::unique_ptr<Active>> _active; // by easy handle
};

} // namespace network
} // namespace e2d
