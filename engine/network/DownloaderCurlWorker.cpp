/*
 * Performs HTTP transfers on one thread with a libcurl multi handle and reports them as events
 * through a sink. start() puts a Spec in the locked inbox and wakes run(), which hands it to
 * begin(), drives the handles and passes ended ones to complete(). In between, libcurl calls
 * downloadOnHeader() and downloadOnBody(), which record the answer and move body bytes into events
 * or a partial file. A file task can continue a partial file when the validator saved beside it
 * still matches. On shutdown stopActive() keeps or deletes the partial file, and no event is sent.
 */
#include "network/DownloaderCurlWorker.h"

#include "base/Log.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2d {
namespace network {

// State of one transfer, used on the worker thread. libcurl holds raw pointers to it and to
// errorBuffer, so it must stay at one address until the easy handle is cleaned up; moving the
// unique_ptr that owns it does not disturb that.
struct DownloaderCurlWorker::Active {
    Spec spec;
    DownloaderCurlWorker* worker = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Resume state read when the transfer begins.
    int64_t resumeOffset = 0;
    std::string resumeValidator;

    // The latest answer (a redirect starts them afresh).
    long status = 0;
    std::string etag;
    std::string lastModified;
    std::string contentRange;

    bool decided = false; // the body's fate is chosen at its first byte
    bool discard = false; // status >= 400: the body is not kept
    int fd = -1;
    // Size of the partial file, including bytes kept from an earlier attempt.
    int64_t written = 0;
    int64_t received = 0; // data tasks: body bytes passed on so far
    // Set when a file operation fails, which is reported as -2; abortText holds a refusal of our
    // own, reported as -3.
    int fileErrno = 0;
    std::string abortText;
};

namespace {

std::string downloadTrim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A validator is a short header value; anything but a small regular file is
// not one of ours (and is never waited on).
bool downloadReadSmallFile(const std::string& path, std::string& text)
{
    return readRegularFile(path, 1024, &text).empty();
}

bool downloadWriteSmallFileAtomically(const std::string& path, const std::string& text)
{
    return AtomicFileWriter::write(path, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void downloadRemove(const std::string& path)
{
    if (!path.empty())
        ::unlink(path.c_str());
}

// The partial file: appended to when resuming (never through a link),
// otherwise created afresh and exclusively after whatever held the name is
// removed.
int downloadOpenBodyFile(const std::string& path, bool append)
{
    // Opened without O_CREAT, so a partial file that has vanished is an error, not a new file
    // lacking its beginning.
    if (append)
        return ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

int64_t downloadExpected(CURL* easy)
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length < 0 ? -1 : static_cast<int64_t>(length);
}

// Called by libcurl for each header line, those of redirects included. Returning the full size
// accepts the line; another value would abort the transfer.
size_t downloadOnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* active = static_cast<DownloaderCurlWorker::Active*>(user);
    const std::string line(data, size * count);
    // A status line opens a new answer, so values from a redirect must not leak into the next. In
    // "HTTP/1.1 206 Partial Content" the number after the first blank is 206.
    if (line.compare(0, 5, "HTTP/") == 0) {
        const size_t blank = line.find(' ');
        active->status = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
        active->etag.clear();
        active->lastModified.clear();
        active->contentRange.clear();
        return size * count;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return size * count;
    std::string name = line.substr(0, colon);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = downloadTrim(line.substr(colon + 1));
    if (name == "etag")
        active->etag = value;
    else if (name == "last-modified")
        active->lastModified = value;
    else if (name == "content-range")
        active->contentRange = value;
    return size * count;
}

} // namespace

// Chooses, at the first byte of the final answer, where the body goes.
// Returns false to abort the transfer.
static bool downloadDecide(DownloaderCurlWorker::Active& a)
{
    a.decided = true;
    if (a.status >= 400) {
        a.discard = true;
        return true;
    }
    bool append = false;
    if (a.status == 206) {
        // Only the range we asked for may be appended: "bytes START-END/TOTAL".
        long long start = -1;
        if (a.contentRange.compare(0, 6, "bytes ") == 0)
            start = std::strtoll(a.contentRange.c_str() + 6, nullptr, 10);
        if (a.resumeOffset == 0 || start != a.resumeOffset) {
            a.abortText = "Downloader: " + a.spec.url + " answered a range that was not asked for";
            return false;
        }
        // With 5000 bytes on disk, an answer of "bytes 5000-9999/10000" starts where the file
        // ends, so it is appended. Any other status below 400 is taken as a whole body and starts
        // the file afresh.
        append = true;
    }
    // Starting from the resumed size makes the size limit and the progress totals cover the whole
    // file.
    a.written = append ? a.resumeOffset : 0;
    a.fd = downloadOpenBodyFile(a.spec.tempPath, append);
    if (a.fd < 0) {
        a.fileErrno = errno;
        return false;
    }
    if (!a.spec.validatorPath.empty()) {
        // The ETag is preferred to Last-Modified. If neither came or the write fails, the old
        // validator is deleted, as it might not describe the bytes now being stored.
        const std::string validator = !a.etag.empty() ? a.etag : a.lastModified;
        if (validator.empty() || !downloadWriteSmallFileAtomically(a.spec.validatorPath, validator))
            downloadRemove(a.spec.validatorPath);
    }
    return true;
}

// Returning n lets libcurl go on; returning 0 for a non-empty block stops the transfer with a
// write error. The reason is left in abortText or fileErrno for complete().
static size_t downloadOnBody(char* data, size_t size, size_t count, void* user)
{
    auto* active = static_cast<DownloaderCurlWorker::Active*>(user);
    const size_t n = size * count;
    DownloaderCurlWorker::Event event;
    event.id = active->spec.id;
    // Past the task's size limit the transfer stops (returning less than
    // was offered does that).
    auto overLimit = [active, n](int64_t held) {
        // Subtracting avoids an overflow in held + n. With a limit of 1000 and 900 held, 100 more
        // bytes pass and 101 do not.
        if (static_cast<int64_t>(n) <= active->spec.maxBytes - held)
            return false;
        active->abortText =
            "Downloader: " + active->spec.url + " sent more than " + std::to_string(active->spec.maxBytes) + " bytes";
        return true;
    };
    if (!active->spec.isFile) {
        if (overLimit(active->received))
            return 0;
        active->received += static_cast<int64_t>(n);
        event.kind = DownloaderCurlWorker::Event::DATA;
        event.bytes.assign(data, data + n);
        event.expected = downloadExpected(active->easy);
        active->worker->emit(std::move(event));
        return n;
    }
    if (!active->decided && !downloadDecide(*active))
        return 0;
    // Must follow downloadDecide(), which sets written to the resumed size.
    if (overLimit(active->written))
        return 0;
    if (active->discard)
        return n;
    size_t done = 0;
    // write() may take only part of the block or be interrupted, so the rest is offered again. A
    // result of 0 is treated as a full disk, which also keeps the loop from spinning.
    while (done < n) {
        const ssize_t k = ::write(active->fd, data + done, n - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            active->fileErrno = k < 0 ? errno : ENOSPC;
            return 0;
        }
        done += static_cast<size_t>(k);
    }
    active->written += static_cast<int64_t>(n);
    event.kind = DownloaderCurlWorker::Event::FILE_PROGRESS;
    event.chunk = static_cast<int64_t>(n);
    event.total = active->written;
    // The length of a 206 answer covers only the remainder: 5000 bytes to come after 5000 kept
    // gives 10000.
    const int64_t expected = downloadExpected(active->easy);
    event.expected = expected < 0 ? -1 : expected + (active->status == 206 ? active->resumeOffset : 0);
    active->worker->emit(std::move(event));
    return n;
}

DownloaderCurlWorker::DownloaderCurlWorker(Sink sink) : _sink(std::move(sink))
{
    _multi = curl_multi_init();
    _thread = std::thread([this] { run(); });
}

// The order matters: the wake-up cuts short a poll that could last a second, and the multi handle
// must outlive the thread that uses it. Specs still in the inbox are dropped without an event.
DownloaderCurlWorker::~DownloaderCurlWorker()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    if (_multi)
        curl_multi_wakeup(static_cast<CURLM*>(_multi));
    _thread.join();
    if (_multi)
        curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void DownloaderCurlWorker::start(Spec spec)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _inbox.push_back(std::move(spec));
    }
    if (_multi)
        curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void DownloaderCurlWorker::run()
{
    CURLM* multi = static_cast<CURLM*>(_multi);
    if (!multi) {
        log("downloader: the transfer library gave no multi handle; downloads cannot run");
        return;
    }
    for (;;) {
        std::vector<Spec> incoming;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping)
                break;
            // Taken in one swap, so begin() runs without the lock and does not hold up start().
            incoming.swap(_inbox);
        }
        for (const Spec& spec : incoming)
            begin(spec);

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto it = _active.find(message->easy_handle);
            if (it == _active.end())
                continue;
            // Read before the handle is removed, since removal invalidates the message.
            const CURLcode result = message->data.result;
            // Out of the map but alive until the end of this block: complete() reads its error
            // buffer, and the header list, which libcurl does not copy, must outlast the easy
            // handle.
            std::unique_ptr<Active> active = std::move(it->second);
            _active.erase(it);
            curl_multi_remove_handle(multi, active->easy);
            complete(*active, result);
            curl_easy_cleanup(active->easy);
            curl_slist_free_all(active->headers);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Reached when stopping. Each handle is detached first, so no callback can write to a file
    // that stopActive() closes.
    for (auto& entry : _active) {
        Active& active = *entry.second;
        curl_multi_remove_handle(multi, active.easy);
        stopActive(active);
        curl_easy_cleanup(active.easy);
        curl_slist_free_all(active.headers);
    }
    _active.clear();
}

void DownloaderCurlWorker::begin(const Spec& spec)
{
    auto active = std::make_unique<Active>();
    active->spec = spec;
    active->worker = this;
    if (!spec.presetFileError.empty()) {
        Event event;
        event.id = spec.id;
        event.code = -2;
        event.text = spec.presetFileError;
        _sink(std::move(event));
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        Event event;
        event.id = spec.id;
        event.code = -3;
        event.text = "Downloader: no transfer handle for " + spec.url;
        _sink(std::move(event));
        return;
    }
    active->easy = easy;

    // Resuming needs both a readable validator and a non-empty regular partial file. Otherwise
    // resumeOffset stays 0 and the whole body is requested.
    if (spec.isFile && !spec.validatorPath.empty()) {
        std::string validator;
        struct stat st {};
        if (downloadReadSmallFile(spec.validatorPath, validator) && ::stat(spec.tempPath.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_size > 0) {
            validator = downloadTrim(validator);
            // A validator that could forge a header line is not ours.
            if (!validator.empty() && validator.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) {
                active->resumeOffset = static_cast<int64_t>(st.st_size);
                active->resumeValidator = validator;
            }
        }
    }

    curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, so an answer cannot lead to another scheme such as file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, spec.timeoutSeconds);
    // Aborts after timeoutSeconds spent below 1 byte per second. This bounds silence, not total
    // time, so a long but moving download goes on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, spec.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, downloadOnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, downloadOnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
    // With 5000 bytes on disk this asks for the range "5000-". If-Range makes the server send that
    // part only if the validator still matches; otherwise it answers with the whole body and
    // status 200.
    if (active->resumeOffset > 0) {
        const std::string range = std::to_string(active->resumeOffset) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        active->headers = curl_slist_append(active->headers, ("If-Range: " + active->resumeValidator).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);
    }
    curl_multi_add_handle(static_cast<CURLM*>(_multi), easy);
    _active[easy] = std::move(active);
}

// Turns the end of a transfer into one final event. Our own reasons are looked at before libcurl's
// code, because a stop from downloadOnBody() appears there only as a write error.
void DownloaderCurlWorker::complete(Active& a, int curlResult)
{
    Event event;
    event.id = a.spec.id;
    if (!a.spec.isFile) {
        if (!a.abortText.empty()) {
            event.code = -3;
            event.text = a.abortText;
        } else if (curlResult != CURLE_OK) {
            event.code = -3;
            event.internal = curlResult;
            event.text = a.errorBuffer[0] ? a.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlResult));
        }
        _sink(std::move(event));
        return;
    }

    // Flushed before the rename, so that the final name is not given to data the disk may still
    // lack. Skipped after a failure, as the file is deleted then.
    if (a.fd >= 0 && curlResult == CURLE_OK && a.fileErrno == 0 && a.abortText.empty() && !a.discard &&
        ::fdatasync(a.fd) != 0)
        a.fileErrno = errno;
    if (a.fd >= 0 && ::close(a.fd) != 0 && a.fileErrno == 0)
        a.fileErrno = errno;
    a.fd = -1;

    // A failure deletes the partial file and its validator, so the next task for this path starts
    // from the beginning.
    auto fail = [&](int code, int internal, const std::string& text) {
        downloadRemove(a.spec.tempPath);
        downloadRemove(a.spec.validatorPath);
        event.code = code;
        event.internal = internal;
        event.text = text;
        _sink(std::move(event));
    };
    if (!a.abortText.empty())
        return fail(-3, 0, a.abortText);
    if (a.fileErrno != 0)
        return fail(-2, a.fileErrno, std::strerror(a.fileErrno));
    if (curlResult != CURLE_OK)
        return fail(-3, curlResult,
                    a.errorBuffer[0] ? a.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlResult)));
    // Needed even when libcurl reports success: it is not told to treat such statuses as errors,
    // and an answer without a body never reached downloadDecide().
    if (a.status >= 400) {
        char text[512];
        std::snprintf(text, sizeof text, "Downloader: Failed to download %s with status code (%d)", a.spec.url.c_str(),
                      static_cast<int>(a.status));
        return fail(-3, 0, text);
    }
    if (!a.decided) {
        // An empty body still makes an (empty) file.
        const int fd = downloadOpenBodyFile(a.spec.tempPath, false);
        if (fd < 0)
            return fail(-2, errno, std::strerror(errno));
        ::close(fd);
    }
    // The temporary name is the destination plus a suffix, so the rename replaces an existing file
    // in one step.
    if (std::rename(a.spec.tempPath.c_str(), a.spec.destination.c_str()) != 0) {
        const int error = errno;
        return fail(-2, error, std::strerror(error));
    }
    downloadRemove(a.spec.validatorPath);
    _sink(std::move(event));
}

void DownloaderCurlWorker::stopActive(Active& a)
{
    if (!a.spec.isFile)
        return;
    if (a.fd >= 0)
        ::close(a.fd);
    a.fd = -1;
    if (!a.decided)
        return; // nothing written: an earlier partial file stays as it was
    // The partial file is kept only if a validator is on disk and some bytes were stored. Without
    // a validator a later task could not tell whether the rest still belongs to it, so both files
    // go.
    struct stat st {};
    const bool resumable =
        !a.spec.validatorPath.empty() && !a.discard && a.written > 0 && ::stat(a.spec.validatorPath.c_str(), &st) == 0;
    if (!resumable) {
        downloadRemove(a.spec.tempPath);
        downloadRemove(a.spec.validatorPath);
    }
}

} // namespace network
} // namespace e2d
