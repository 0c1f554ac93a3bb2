#pragma once
// The game's scripts and the watch on the page's web process. A script
// runs in the page's web process (the request guard's ScriptGuard), which
// weighs its result there; its answer goes to the game as a Result. A
// script sent while the process is still starting waits for it (up to
// kProcessStartSeconds) and its own time starts once the process runs. A
// script with no answer within its time-out answers not ok, and the page's
// web process, still busy in it, is ended: the page fails and the next load
// starts another process.
//
// While the page's web process runs it is asked every kPingSeconds for a
// sign of life, which it gives from its main thread between the page's
// tasks; one that gives none within the script time-out (a page script that
// never returns) is ended the same way, whether or not a script of the game
// waits. Scripts sent once the page has gone that way answer not ok until
// the next load. The request guard names the page's process as each page
// starts in one, and its time counts from then. A fresh process does its
// first work slowly (what the engine builds at its first start, its font
// caches, and its first page's layout), so until the process named last
// has answered, itself, after its first page's load ended (it is asked at
// once then), and while it has gone (the page moving to another, still
// starting), a sign of life may take up to kProcessStartSeconds: a page
// that loops before its first load ends, in a fresh process, is stopped
// that late. A page that moved to another site's process as it loaded
// names none: the process that answers, once the load has ended, a sign of
// life asked since the page committed (no other load having committed
// meanwhile) is taken as named, and as having answered after its first
// page's load.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace e2d {

class HostChannel;

class HostScripts {
public:
    // A script sent while the page's web process starts waits this long for it.
    static constexpr unsigned kProcessStartSeconds = 60;
    static constexpr double kPingSeconds = 1.0;
    static constexpr double kDefaultTimeoutSeconds = 5.0;

    // `stopPage` ends the page's web process and fails the page, with why;
    // `beforeAnswer` runs before each answer goes (the view tells the game
    // what the script changed first).
    using StopPage = std::function<void(const std::string& why)>;
    HostScripts(HostChannel& channel, StopPage stopPage, std::function<void()> beforeAnswer);
    ~HostScripts();
    HostScripts(const HostScripts&) = delete;
    HostScripts& operator=(const HostScripts&) = delete;

    // The view the scripts run in (null: none yet, or gone).
    void setView(WebKitWebView* view, GCancellable* cancellable);
    // The time-out of the process watch (each script brings its own).
    void setTimeout(double seconds);
    double timeout() const { return _timeout; }

    void run(std::uint64_t id, double timeoutSeconds, std::string script);
    // The page's web process has been heard from: it runs.
    void processHeard();
    // The page's web process has gone; the next one is waited for again.
    // When the page went with it (`pageGone`: stopped, crashed), scripts
    // answer not ok until a load brings another page (pageComing).
    void processGone(bool pageGone);
    void pageComing();
    // The page's load has committed: the page shown from now on is the one
    // loading, in whichever process.
    void pageCommitted();
    // The page's load has ended (finished or failed) in the process named
    // last: its first work is done.
    void pageLoaded();
    // The page now lives in the web process `pid`.
    void processStarted(long pid);
    bool processRuns() const { return _processHeard; }
    // The web process the page named last (0: none yet).
    long processPid() const { return _processPid; }

private:
    struct Pending;

    void send(const std::shared_ptr<Pending>& pending);
    // Asks the engine to run a script, which starts the web process when
    // there is none yet, and answers once it runs.
    void startProcess();
    // Asks the page's web process for a sign of life now.
    void sendPing();
    // An answer from process `pid` (0: the page's, whichever) to a message
    // sent while `naming` was the process named last and `commits` loads
    // had committed.
    void answeredBy(std::uint64_t naming, std::uint64_t commits, long pid);
    static gboolean onWatch(gpointer data);
    void answer(Pending& pending, bool ok, const std::string& text);

    HostChannel& _channel;
    StopPage _stopPage;
    std::function<void()> _beforeAnswer;
    bool _pageGone = false;
    WebKitWebView* _view = nullptr;
    GCancellable* _cancellable = nullptr;
    double _timeout = kDefaultTimeoutSeconds;
    bool _processHeard = false;
    bool _startAsked = false;
    std::vector<std::shared_ptr<Pending>> _awaitingProcess;
    // The process watch: whether a sign of life is awaited, when the last
    // was asked (0: the next is asked at once), and which process it was
    // asked of (later answers of an ended one count for nothing).
    guint _watch = 0;
    bool _pingOut = false;
    gint64 _pingSentAt = 0;
    // The process named last has answered (a sign of life or a script)
    // after its first page's load ended.
    bool _processAnswered = false;
    bool _processLoaded = false;
    // Signs of life asked so far, and the commits seen as the last was.
    std::uint64_t _pings = 0;
    std::uint64_t _pingCommits = 0;
    std::uint64_t _processGeneration = 0;
    long _processPid = 0;
    // Which sign of life an answer is for: one asked before the process
    // named itself or before it went counts for nothing.
    std::uint64_t _pingGeneration = 1;
    // Loads committed in the view: an answer to a message sent before the
    // last counts for nothing.
    std::uint64_t _commits = 0;
    std::shared_ptr<HostScripts*> _self = std::make_shared<HostScripts*>(this);
};

} // namespace e2d
