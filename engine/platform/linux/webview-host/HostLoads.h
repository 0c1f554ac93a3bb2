#pragma once
// The loads the game asks for (a URL, a page given as a string, a reload, a
// step back or forward), each followed from the game's asking to its one
// report: a finish, or a failure with a log line saying why; none when the
// game's own should-start answer refused it (or its URL is a bridge call).
//
// The page being left may go on navigating meanwhile, and the engine lets a
// navigation of the page cancel a load even when the view does not follow
// the navigation (a bridge call or a fragment change made while the load
// waits for its policy decision ends the load without a word; a location
// change made while it loads cancels it). So from the game's asking until
// its page has committed:
// - the page being left is not followed: its navigations are ignored (its
//   bridge calls still reach the game);
// - the game's should-start question for the load is asked before the engine
//   starts it, so the engine's policy decision for it is made at once, and
//   a redirect of it is asked as any navigation is;
// - a load the page being left cancelled anyway (or may have: one of its
//   navigations came while the load's decision was pending), or stopped (a
//   page's stop drops a load whose decision is on its way, and the engine
//   says nothing of it: once the page's process has answered a message sent
//   after the decision, a load that neither started nor was done in place
//   was dropped), has that page's web process ended and starts again in a
//   fresh one, where nothing of the page is left; at most kMostAttempts
//   times, then it fails.
// A load the engine does in the document shown (a fragment of it, an entry
// of its history made in place) has no start of its own: it is reported
// finished once the engine has gone there. Back and forward go to the entry
// next to the current one when the game asked, and to that same entry when
// started again.
// A load gives way to the next one the game asks for (reported failed), to
// the game's stop (failed) and, when it skips cached data, to its time-out
// (failed). Reports of the engine about a load it let go are not passed on.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;

namespace e2d {

class HostChannel;

class HostLoads {
public:
    // A request that skips cached data gives up after this long.
    static constexpr double kDefaultCleanTimeoutSeconds = 60.0;
    // Starts of one load: the first, and one after each time the page being
    // left cancelled it (after the first, that page's process is gone).
    static constexpr int kMostAttempts = 3;

    enum class Kind { URL, Data, Reload, Back, Forward };
    struct Request {
        Kind kind = Kind::URL;
        // The URL the game gave (a string page's base URL).
        std::string url;
        bool skipCache = false;
        // A page given as a string.
        std::string data;
        std::string type;
        std::string encoding;
        // The entry of the view's history a step back or forward goes to.
        std::shared_ptr<WebKitBackForwardListItem> entry;
    };

    // What the view does around a load.
    struct Hooks {
        // Asks the game's should-start question for a URL; the id its
        // answer comes with.
        std::function<std::uint64_t(const std::string& url)> ask;
        // Before each start of a load: what the engine's processes must know.
        std::function<void(const Request&)> prepare;
        // Ends the web process of the page being left.
        std::function<void()> leavePage;
        // Reports a load's end to the game (its state first).
        std::function<void(bool finished, const std::string& url)> report;
    };

    HostLoads(HostChannel& channel, Hooks hooks);
    ~HostLoads();
    HostLoads(const HostLoads&) = delete;
    HostLoads& operator=(const HostLoads&) = delete;

    void setView(WebKitWebView* view, WebKitWebContext* context);
    void setCleanTimeout(double seconds);

    // The game asks for a load; `why` not empty: it is refused at once with
    // that reason (reported failed).
    void load(Request request, const std::string& why = std::string());
    // A reload, a step back or forward the game asked for: nothing when
    // there is nothing to go to, as the engine would do nothing.
    void history(Kind kind);
    void stop();
    // The game's answer to a should-start question; false when it was not
    // one of the loads'.
    bool answer(std::uint64_t id, bool allowed);

    // What a navigation the engine asks about is.
    enum class Navigation {
        Other,    // no load of the game's is under way: decided as ever
        Left,     // the page being left: not followed
        TheLoad,  // the game's load: use() it
        Redirect, // a redirect of the game's load: ask() the game
    };
    Navigation classify(const std::string& url, bool redirect);
    // The game's load, or its redirect, asked before: allowed at once.
    void use(WebKitPolicyDecision* decision);
    // A redirect of the game's load: asked of the game, the engine waiting.
    void ask(WebKitPolicyDecision* decision, const std::string& url);
    // The game's load ends without a report (a bridge call, a refusal).
    void endQuietly();
    // The game's load fails with a report (the view has logged why).
    void fail(const std::string& url);

    // The engine's events.
    void started();
    void committed();
    // The engine has no load under way any more, or has moved in its
    // history: a load it was given and did in the document shown is done.
    void settled();
    // A failure the engine reports for the main frame: false when it is
    // the page being left's cancelling the game's load, which starts again.
    bool failed(bool cancelled);
    // The page's web process ended (stopped or crashed): false when the
    // game's load had not started, which starts again in a fresh one.
    bool processGone();
    // Whether a report the engine's events make (a finish, a failure) goes
    // to the game: it is the game's load's (which then has had its report)
    // or a page's own; not one of a load given up or of the page being left.
    bool takeReport();

    // Whether a load of the game's is under way (until its report).
    bool underWay() const { return _load != nullptr; }
    // Whether the engine has been given a load of the game's whose page has
    // not committed (the engine names that load, not the page shown).
    bool awaitingCommit() const;

private:
    struct Load;
    enum class State { Asking, Issued, Decided, Started, Committed };

    void issue();
    // Once the page's process has answered a message sent after the load's
    // decision, a load still waiting for its start was dropped there.
    void checkStart();
    void checkedStart(std::uint64_t issued);
    // The load, done in the document shown, is reported finished.
    void finishInPlace();
    // The URL of the entry of the view's history shown.
    std::string shownEntry() const;
    // Starts the load again once the engine's signal is over; `why` not
    // empty: the page being left cancelled it, and its process is ended.
    void restart(const std::string& why);
    // Lets the load go, reporting it failed (and logging why, when given);
    // `quiet`: what the engine still says of it is not passed on.
    void end(bool report, const std::string& why, bool quiet = true);
    static gboolean onTimeout(gpointer data);
    static gboolean onRestart(gpointer data);

    HostChannel& _channel;
    Hooks _hooks;
    WebKitWebView* _view = nullptr;
    WebKitWebContext* _context = nullptr;
    double _cleanTimeout = kDefaultCleanTimeoutSeconds;
    std::unique_ptr<Load> _load;
    // Reports of a load given up are held back until another load starts.
    bool _quiet = false;
    guint _restartSource = 0;
    // Counts the starts given to the engine, so an answer about an earlier
    // one counts for nothing.
    std::uint64_t _issued = 0;
    std::shared_ptr<HostLoads*> _self = std::make_shared<HostLoads*>(this);
};

} // namespace e2d
