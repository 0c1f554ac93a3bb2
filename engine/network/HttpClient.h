#pragma once
// Performs HTTP and HTTPS requests, each on a worker thread of its own, and
// hands every answer back to the main thread through the scheduler of the
// director seam (taken when the request is sent), where the request's
// callback runs exactly once.
//
// Peers are always verified: against the system's certificate authorities,
// or only against the pinned certificate when one is set. Redirects are
// followed (http and https only), compressed bodies decoded. At most
// MAX_WORKERS requests run at once; a request beyond that, one whose thread
// cannot start, or one with a line break in a header fails with code -1.
//
// Threads: sendImmediate and the setters on the main thread; workers read
// the settings under their mutexes. The cookie store has its own mutex.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace e2d {

class Scheduler;

namespace network {

class CookieStore;
class HttpRequest;
class HttpResponse;

class HttpClient {
public:
    static constexpr int MAX_WORKERS = 32;

    static HttpClient* getInstance();

    // Starts the request at once on a new thread; null does nothing.
    void sendImmediate(HttpRequest* request);

    // Seconds to connect, and the longest stretch without any byte arriving.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect();

    // A non-empty name keeps cookies in a store written to that file (after
    // every answer that changed them); empty turns cookies off again.
    void setCookieFilename(const std::string& fileName);
    std::string getCookieFilename();

    // The certificate (PEM or DER) that alone anchors server trust; the
    // name is looked up through the search paths. Empty: the system CAs.
    // False (logged, nothing changed) when the file cannot be read.
    bool setSSLVerification(const std::string& certificateFile);
    std::string getSSLVerification();

    // Workers running now (for shutdown and tests).
    int getRunningWorkers();

    // The status text of the header line: "OK" for 200, else the common
    // lower-case phrase ("not found"), or the class of the code.
    static std::string statusText(long code);

    virtual ~HttpClient();

private:
    HttpClient();

    struct Job;
    void networkThreadAlone(std::shared_ptr<Job> job);
    void processTask(Job& job);
    void handBack(std::shared_ptr<Job> job);

    std::mutex _timeoutMutex; // guards _timeoutForConnect
    int _timeoutForConnect = 30;

    std::mutex _workersMutex; // guards _runningWorkers
    int _runningWorkers = 0;

    std::mutex _cookieFileMutex; // guards _cookieFilename
    std::string _cookieFilename;
    std::mutex _cookieStoreMutex; // guards _cookieStore and its file
    std::unique_ptr<CookieStore> _cookieStore;

    std::mutex _sslMutex; // guards _sslFile and _sslPem
    std::string _sslFile;
    std::string _sslPem;
};

} // namespace network
} // namespace e2d
