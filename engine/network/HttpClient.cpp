/*
 * Runs each HTTP request on its own detached thread and gives the answer back through the
 * scheduler. sendImmediate copies the request into a Job, networkThreadAlone performs it with
 * processTask, and handBack queues the callback and drops the references. A refusal recorded in
 * the Job takes the same way back, so the caller still hears of it. The settings, the cookie store
 * and the worker count are shared between threads, each under its own mutex, and no method here
 * holds two of these at once.
 */
#include "network/HttpClient.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "network/CookieStore.h"
#include "network/CurlGlobal.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>

namespace e2d {
namespace network {

// Everything a worker needs, copied on the main thread so that a caller
// changing its request while it is in flight cannot race the worker.
struct HttpClient::Job {
    HttpRequest* request = nullptr;   // retained; released on the main thread
    HttpResponse* response = nullptr; // retained; released on the main thread
    // Fetched once in sendImmediate, so the worker thread need not ask DirectorSeam for it.
    Scheduler* scheduler = nullptr;
    int requestType = HttpRequest::TYPE_UNKNOWN;
    std::string url;
    std::vector<char> data;
    std::vector<std::string> headers;
    std::int64_t maxResponseBytes = HttpRequest::kDefaultMaxResponseBytes;
    std::string refusal; // set when the request fails before any transfer
};

namespace {

// What the two libcurl callbacks gather for one transfer. It lives on processTask's stack and is
// used by that worker thread alone, so it needs no lock.
struct HttpTransfer {
    std::vector<char> body;
    std::int64_t maxBody = 0;
    // Set when the body callback stops the transfer itself, so that processTask can report the
    // real reason instead of libcurl's general write error.
    bool overLimit = false;
    // Fields of the latest response only: a redirect or an interim answer
    // starts them afresh. Duplicates are joined with ", " under the first
    // spelling of the name.
    std::vector<std::pair<std::string, std::string>> fields;
};

// Changes ASCII letters only, whatever the locale, which is enough for comparing header names.
std::string httpLowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

size_t httpOnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpTransfer*>(user);
    // Returning less than was offered stops the transfer.
    if (static_cast<std::int64_t>(transfer->body.size() + size * count) > transfer->maxBody) {
        transfer->overLimit = true;
        return 0;
    }
    // The limit is tested before the append, so the body never grows past maxBody. With a limit of
    // 100 and 90 bytes held, a chunk of 10 is kept and a chunk of 11 ends the transfer.
    transfer->body.insert(transfer->body.end(), data, data + size * count);
    return size * count;
}

// libcurl calls this once for each header line, status lines and the closing blank line included.
// The full size is returned even for ignored lines, as any other count would abort the transfer.
size_t httpOnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpTransfer*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A status line opens a new response, so whatever an earlier redirect or interim answer left
    // behind is dropped, body included.
    if (line.compare(0, 5, "HTTP/") == 0) {
        transfer->fields.clear();
        transfer->body.clear();
        return size * count;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return size * count;
    std::string name = line.substr(0, colon);
    // Blanks after the colon are skipped. A field with nothing behind the colon is kept with an
    // empty value.
    const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
    std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
    const std::string key = httpLowerCase(name);
    for (auto& field : transfer->fields) {
        if (httpLowerCase(field.first) == key) {
            // Two lines "Vary: a" and "vary: b" end up as the single field "Vary" with the value
            // "a, b".
            field.second += ", " + value;
            return size * count;
        }
    }
    transfer->fields.emplace_back(std::move(name), std::move(value));
    return size * count;
}

// Writes a record as one line of the Netscape cookie format, which libcurl accepts: seven fields
// parted by tabs. An empty path becomes "/" and an empty expiry "0", which marks a session cookie,
// so these two fields are not left blank.
std::string httpCookieLine(const CookieRecord& r)
{
    return r.domain + "\t" + (r.tailMatch ? "TRUE" : "FALSE") + "\t" + (r.path.empty() ? "/" : r.path) + "\t" +
           (r.secure ? "TRUE" : "FALSE") + "\t" + (r.expires.empty() ? "0" : r.expires) + "\t" + r.name + "\t" +
           r.value;
}

bool httpParseCookieLine(std::string line, CookieRecord& record)
{
    // libcurl puts this mark before the domain of HttpOnly cookies. It has to go, or the domain
    // would not equal that of the stored record.
    static const char kHttpOnly[] = "#HttpOnly_";
    if (line.compare(0, sizeof kHttpOnly - 1, kHttpOnly) == 0)
        line.erase(0, sizeof kHttpOnly - 1);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // The rest after the last tab counts as a part even when it is empty, so a cookie without
        // a value still yields seven parts.
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (parts.size() != 7)
        return false;
    record.domain = parts[0];
    record.tailMatch = parts[1] == "TRUE";
    record.path = parts[2];
    record.secure = parts[3] == "TRUE";
    record.expires = parts[4];
    record.name = parts[5];
    record.value = parts[6];
    return true;
}

// Wraps DER bytes as a PEM certificate: Base64 in lines of 64 characters between the two marker
// lines.
std::string httpPemFromDer(const std::string& der)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < der.size(); i += 3) {
        const unsigned b0 = static_cast<unsigned char>(der[i]);
        const unsigned b1 = i + 1 < der.size() ? static_cast<unsigned char>(der[i + 1]) : 0;
        const unsigned b2 = i + 2 < der.size() ? static_cast<unsigned char>(der[i + 2]) : 0;
        // Three bytes make 24 bits, read out as four groups of six. Missing bytes count as zero
        // and their characters become '='. The two bytes 0x4D 0x61 give the groups 19, 22 and 4,
        // so "TWE=".
        const unsigned group = (b0 << 16) | (b1 << 8) | b2;
        encoded += kAlphabet[(group >> 18) & 63];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += i + 1 < der.size() ? kAlphabet[(group >> 6) & 63] : '=';
        encoded += i + 2 < der.size() ? kAlphabet[group & 63] : '=';
    }
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (size_t i = 0; i < encoded.size(); i += 64)
        pem += encoded.substr(i, 64) + "\n";
    return pem + "-----END CERTIFICATE-----\n";
}

bool httpHasLineBreak(const std::string& text)
{
    // The explicit length of 3 keeps the NUL in the search set. A NUL would cut the header short
    // when it is passed as a C string, and a CR or LF would start another line in the request.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    // The object is held by a plain pointer, so no destructor runs for it at exit while detached
    // workers may still be using it.
    static HttpClient* instance = new (std::nothrow) HttpClient();
    return instance;
}

HttpClient::HttpClient()
{
    CurlGlobal::ensure();
}

HttpClient::~HttpClient()
{
    // Workers update and write the store as well, hence the lock around the final write.
    std::lock_guard<std::mutex> lock(_cookieStoreMutex);
    if (_cookieStore)
        _cookieStore->writeFile();
}

void HttpClient::setTimeoutForConnect(int seconds)
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _timeoutForConnect = seconds;
}

int HttpClient::getTimeoutForConnect()
{
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _timeoutForConnect;
}

void HttpClient::setCookieFilename(const std::string& fileName)
{
    {
        std::lock_guard<std::mutex> lock(_cookieStoreMutex);
        // The old store is saved before it is replaced, as reset destroys it. An empty name leaves
        // no store, which turns cookies off.
        if (_cookieStore)
            _cookieStore->writeFile();
        _cookieStore.reset(fileName.empty() ? nullptr : new CookieStore(fileName));
    }
    // The name changes after the store and under another mutex, so for a moment a worker can see a
    // name without a store or the reverse. That is why processTask tests both.
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    _cookieFilename = fileName;
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieFilename;
}

bool HttpClient::setSSLVerification(const std::string& certificateFile)
{
    std::string pem;
    if (!certificateFile.empty()) {
        // The file is read and converted before the lock is taken, so workers do not wait for the
        // disk. A failed read returns early and leaves the previous certificate in force.
        const std::string full = FileUtils::getInstance()->fullPathForFilename(certificateFile);
        const Data data = full.empty() ? Data() : FileUtils::getInstance()->getDataFromFile(full);
        if (data.isNull()) {
            log("refusing pinned certificate '%s': it cannot be read", certificateFile.c_str());
            return false;
        }
        const std::string bytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
        // Data holding a PEM marker is used as it stands; anything else is taken to be DER and
        // wrapped.
        pem = bytes.find("-----BEGIN CERTIFICATE-----") != std::string::npos ? bytes : httpPemFromDer(bytes);
    }
    std::lock_guard<std::mutex> lock(_sslMutex);
    _sslFile = certificateFile;
    _sslPem = pem;
    return true;
}

std::string HttpClient::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(_sslMutex);
    return _sslFile;
}

int HttpClient::getRunningWorkers()
{
    std::lock_guard<std::mutex> lock(_workersMutex);
    return _runningWorkers;
}

void HttpClient::sendImmediate(HttpRequest* request)
{
    if (!request)
        return;
    Scheduler* scheduler = DirectorSeam::scheduler();
    if (!scheduler) {
        log("refusing request '%s': no scheduler to deliver its answer", request->url.c_str());
        return;
    }
    HttpResponse* response = new (std::nothrow) HttpResponse(request);
    if (!response)
        return;
    // Balanced by the release in handBack. From here on the job must reach handBack exactly once,
    // on whichever path, because Job does not release its pointers itself.
    request->retain();

    auto job = std::make_shared<Job>();
    job->request = request;
    job->response = response;
    job->scheduler = scheduler;
    job->requestType = request->requestType;
    job->url = request->url;
    // A limit of zero or less becomes 0, under which a response passes only if its body is empty.
    job->maxResponseBytes = request->maxResponseBytes > 0 ? request->maxResponseBytes : 0;
    job->data = request->requestData;
    job->headers = request->headers;

    for (const std::string& header : job->headers) {
        if (httpHasLineBreak(header)) {
            log("refusing request '%s': header '%s' holds a line break", job->url.c_str(), header.c_str());
            job->refusal = "request header holds a line break";
            break;
        }
    }
    if (job->refusal.empty()) {
        // The lock is held from the test until the count is raised. Two callers therefore cannot
        // both take the last place, and a very quick worker waits in networkThreadAlone until it
        // has been counted.
        std::lock_guard<std::mutex> lock(_workersMutex);
        if (_runningWorkers >= MAX_WORKERS) {
            log("refusing request '%s': %d requests already running", job->url.c_str(), _runningWorkers);
            job->refusal = "too many requests running";
        } else {
            try {
                std::thread(&HttpClient::networkThreadAlone, this, job).detach();
                // Counted only after the thread exists, so a throwing constructor leaves the
                // number unchanged and control falls through to the refusal below.
                ++_runningWorkers;
                return;
            } catch (const std::system_error& error) {
                log("refusing request '%s': %s", job->url.c_str(), error.what());
                job->refusal = "thread constructor failed";
            }
        }
    }
    job->response->succeed = false;
    job->response->responseCode = -1;
    job->response->errorBuffer = job->refusal;
    handBack(job);
}

void HttpClient::networkThreadAlone(std::shared_ptr<Job> job)
{
    processTask(*job);
    // The count drops before the hand-back so that a callback seeing its
    // answer also sees the worker gone.
    {
        std::lock_guard<std::mutex> lock(_workersMutex);
        --_runningWorkers;
    }
    handBack(std::move(job));
}

void HttpClient::handBack(std::shared_ptr<Job> job)
{
    Scheduler* scheduler = job->scheduler;
    // The lambda's copy of the shared pointer keeps the Job alive until the function has run, even
    // though the worker thread has ended by then.
    scheduler->performFunctionInEngineThread([this, job] {
        HttpRequest* request = job->request;
        HttpResponse* response = job->response;
        Ref* target = request->target;
        const SEL_HttpResponse selector = request->selector;
        // A callback takes precedence over a target and selector; with neither, the answer is
        // simply dropped.
        if (request->callback)
            request->callback(this, response);
        else if (target && selector)
            (target->*selector)(this, response);
        // Released after the call because the callee reads the response. A callee that wants to
        // keep it beyond the call must retain it.
        response->release();
        request->release();
    });
}

void HttpClient::processTask(Job& job)
{
    HttpResponse& response = *job.response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.succeed = false;
        response.responseCode = -1;
        response.errorBuffer = "client object is invalid";
        return;
    }
    // libcurl writes its message here until the handle is cleaned up, so the buffer has to live as
    // long as the handle. It starts out empty so that a missing message can be noticed.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpTransfer transfer;
    transfer.maxBody = job.maxResponseBytes;
    const long timeout = getTimeoutForConnect();

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    // Keeps libcurl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are limited as well, so a server cannot lead the transfer to another scheme such
    // as file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a timeout of 30, connecting may take 30 seconds, and later the transfer ends once it
    // has stayed below 1 byte per second for 30 seconds. At zero or less libcurl's own defaults
    // apply.
    if (timeout > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
        // The request's timeout is the longest silence, as a slow but
        // steady download must not be cut off.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, httpOnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, httpOnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

    std::string pem;
    {
        std::lock_guard<std::mutex> lock(_sslMutex);
        // Copied so that the lock is not held during the transfer; a later setSSLVerification
        // affects only transfers that have not reached this point.
        pem = _sslPem;
    }
    if (!pem.empty()) {
        curl_blob blob{pem.data(), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
        // The blob replaces the default certificate bundle. The directory of certificates must be
        // cleared too, or its authorities would be accepted beside the pinned one.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }

    const bool sendsBody = (job.requestType == HttpRequest::TYPE_POST || job.requestType == HttpRequest::TYPE_PUT);
    switch (job.requestType) {
    case HttpRequest::TYPE_GET:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpRequest::TYPE_POST:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        break;
    case HttpRequest::TYPE_PUT:
        // PUT is set up as a POST, which makes libcurl send the body from memory; the custom
        // request then changes only the verb.
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case HttpRequest::TYPE_DELETE:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    default:
        break;
    }
    if (sendsBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.data.size()));
        // libcurl does not copy this data, which stays valid because the Job outlives the
        // transfer. An empty body still needs a pointer that is not null, as null would make
        // libcurl ask its read callback for the body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.empty() ? "" : job.data.data());
    }

    curl_slist* headerList = nullptr;
    for (const std::string& header : job.headers) {
        const size_t colon = header.find(':');
        const std::string name = colon == std::string::npos ? header : header.substr(0, colon);
        // The value keeps its leading blank if it has one. "X-A:1" and "X-A: 1" both go out as
        // "X-A: 1", while "X-A:" becomes "X-A;".
        const std::string value = colon == std::string::npos ? header : header.substr(colon + 1);
        // "Name:" alone would make the library drop its own field of that
        // name; "Name;" is its way of sending the field empty.
        const std::string line = value.find_first_not_of(" \t") == std::string::npos
                                     ? name + ";"
                                     : name + ":" + (value[0] == ' ' ? "" : " ") + value;
        headerList = curl_slist_append(headerList, line.c_str());
    }
    // Large bodies would otherwise wait for an interim answer first.
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    std::vector<CookieRecord> sentCookies;
    const bool cookiesOn = !getCookieFilename().empty();
    if (cookiesOn) {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        // Held only while the cookies are copied in, not during the transfer, so that requests can
        // run side by side.
        std::lock_guard<std::mutex> lock(_cookieStoreMutex);
        if (_cookieStore) {
            // The transfer applies the matching rules itself, redirects
            // included; the store's cookies go in as its starting set.
            sentCookies = _cookieStore->getCookies();
            for (const CookieRecord& record : sentCookies)
                curl_easy_setopt(curl, CURLOPT_COOKIELIST, httpCookieLine(record).c_str());
        }
    }

    const CURLcode result = curl_easy_perform(curl);
    // Tested before the result code, since a transfer stopped by the body callback also ends with
    // an error from libcurl.
    if (transfer.overLimit) {
        log("request '%s' failed: the response passes %lld bytes", job.url.c_str(),
            static_cast<long long>(job.maxResponseBytes));
        response.succeed = false;
        response.responseCode = -1;
        response.errorBuffer = "response larger than " + std::to_string(job.maxResponseBytes) + " bytes";
    } else if (result != CURLE_OK) {
        response.succeed = false;
        response.responseCode = -1;
        response.errorBuffer = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    } else {
        // Any complete answer lands here, whatever its status: a 404 has succeed set to true and
        // the code 404, and it is up to the caller to look at the code.
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (cookiesOn) {
            curl_slist* cookies = nullptr;
            curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies);
            std::vector<CookieRecord> received;
            for (curl_slist* item = cookies; item; item = item->next) {
                CookieRecord record;
                if (httpParseCookieLine(item->data, record))
                    received.push_back(record);
            }
            // The list belongs to the caller, and the records hold their own copies of the text.
            curl_slist_free_all(cookies);
            std::lock_guard<std::mutex> lock(_cookieStoreMutex);
            // The store may have changed or been removed during the transfer, so differences are
            // applied instead of replacing its contents. A cookie added meanwhile by another
            // worker is not in sentCookies and is therefore not removed here.
            if (_cookieStore) {
                // A cookie we brought that the transfer no longer holds was
                // deleted (or expired) by the server.
                for (const CookieRecord& sent : sentCookies) {
                    bool kept = false;
                    for (const CookieRecord& now : received)
                        kept = kept || (now.domain == sent.domain && now.path == sent.path && now.name == sent.name);
                    if (!kept)
                        _cookieStore->remove(sent);
                }
                for (const CookieRecord& record : received)
                    _cookieStore->updateOrAdd(record);
                _cookieStore->writeFile();
            }
        }
        // The status line is rebuilt from the code, with a fixed version and the wording of
        // statusText, so the text may differ from what the server sent. A 404 begins "HTTP/1.1 404
        // not found".
        std::string headerText = "HTTP/1.1 " + std::to_string(code) + " " + statusText(code) + "\n";
        for (const auto& field : transfer.fields)
            headerText += field.first + ": " + field.second + "\n";
        // Drops the last newline. The text cannot be empty here, because the status line ends with
        // one even when there are no fields.
        headerText.pop_back();
        response.responseHeader.assign(headerText.begin(), headerText.end());
        response.responseData = std::move(transfer.body);
        response.responseCode = code;
        response.succeed = true;
    }
    // libcurl uses the header list without copying it, so it may be freed only once the transfer
    // is over.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
}

// Looks for an exact code first and then falls back to its hundred: 404 gives "not found", 418
// gives "client error", and 600 gives "unknown".
std::string HttpClient::statusText(long code)
{
    switch (code) {
    case 200:
        return "OK";
    case 100:
        return "continue";
    case 101:
        return "switching protocols";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 203:
        return "non-authoritative information";
    case 204:
        return "no content";
    case 205:
        return "reset content";
    case 206:
        return "partial content";
    case 300:
        return "multiple choices";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 305:
        return "use proxy";
    case 307:
        return "temporarily redirected";
    case 308:
        return "permanent redirect";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 407:
        return "proxy authentication required";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 429:
        return "too many requests";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    if (code >= 100 && code < 200)
        return "informational";
    if (code >= 200 && code < 300)
        return "success";
    if (code >= 300 && code < 400)
        return "redirected";
    if (code >= 400 && code < 500)
        return "client error";
    if (code >= 500 && code < 600)
        return "server error";
    return "unknown";
}

} // namespace network
} // namespace e2d
