#pragma once
// The life of every load of the view's main frame, from its asking to its
// one report, and the page it shows: the one owner of what the engine's
// load events mean. Each event of the engine's (a navigation it asks about,
// a load's start, redirect, commit, finish or failure, a move in its history,
// a change of its URL, the end of the page's web process) comes here once.
//
// Two kinds of load:
// - the game's (a URL, a page given as a string, a reload, a step back or
//   forward): it ends in exactly one report, a finish or a failure with a
//   log line saying why; none when the game's own should-start answer
//   refused it (or its URL is a bridge call);
// - the page's own (a navigation the game allowed): a finish, or a failure
//   before its content (their lines a second for each reason, counted).
// The engine says nothing that ties an event to the load it belongs to, so
// the game's load is tied to its navigation by order: the engine asks about
// its navigation after it was given the load, and while the game's load is
// under way no other navigation of the main frame is let through (the page
// being left is not followed: its navigations are ignored, its bridge calls
// still reach the game, a navigation of its asked before answers nothing);
// so the start that follows the load's own navigation is the load's, and its
// commit, finish or failure with it. A start that follows none of them is the
// page being left's or a load given up, and says nothing.
//
// From the game's asking until its page commits:
// - its should-start question is asked before the engine is given it, so
//   the engine's decision for it is made at once; a redirect of it is asked
//   as any navigation is;
// - a load the page being left cancelled (the engine lets a location change,
//   a fragment change or a stop of the page end a load under way, and a
//   page's stop drops a load whose decision is on its way without a word),
//   or whose web process ended before its page came, starts again in a
//   fresh web process (the page being left's is ended), at most kMostAttempts
//   times, then fails. Whether a decided load was dropped is known once the
//   page's process has answered a message sent after the decision: it has
//   then started it, gone there in place or let it go. A load that goes to
//   another site may start in a process of its own (the engine's rule,
//   siteOf), where the page being left cannot stop it and the old process's
//   answer tells nothing: it is waited for.
// A load the engine does in the document shown (a fragment, an entry of its
// history made in place, an entry whose frames alone differ) has no start of
// its own: it is reported finished once the engine has gone there. Back and
// forward go to the entry next to the current one when the game asked, and
// to that same entry when started again; the engine moves through its
// history as it keeps it, a frame's entries included. A reload loads the
// page shown, going to its entry again where a move given up left the
// history elsewhere (and reloading it there, when gone to in place). A step
// whose entry leaves the history before its page came fails.
// A load gives way to the next one the game asks for (reported failed) and to
// the game's stop (failed); where the engine still runs a load given up, it
// is stopped before the next one is given to the engine (or as the game
// refuses the next one), its start coming after that saying nothing, and a
// navigation of a load that ended before the engine decided it, or a
// redirect of one given up under way, is not made. A redirect of the game's
// load past the URL bound fails it. Whatever the engine does or does not
// say, a load that has neither finished nor failed within its time-out
// fails with the reason (one that skips cached data has the clean request's
// time-out, any other twice that).

#include "platform/linux/webview-host/LogThrottle.h"

#include <glib.h>

#include <cstdint>
#include <deque>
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
    // A request that skips cached data gives up after this long; any other
    // load after twice as long.
    static constexpr double kDefaultCleanTimeoutSeconds = 60.0;
    static constexpr double kTimeoutFactorOfOtherLoads = 2.0;
    // Starts of one load: the first, and one after each time the page being
    // left cut it short (after the first, that page's process is gone).
    static constexpr int kMostAttempts = 3;

    enum class Kind { URL, Data, Reload, Back, Forward };
    struct Request {
        Kind kind = Kind::URL;
        // The URL the game gave (a string page's base URL).
        std::string url;
        bool skipCache = false;
        // A page given as a string: its bytes, shared with the page shown
        // while it is that page (a reload gives them to the engine again).
        std::shared_ptr<const std::string> data;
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
        Other,    // no load of the game's is leaving a page: decided as ever
        Left,     // the page being left's, or a load given up: not followed
        TheLoad,  // the game's load (or a frame of its move): use() it
        Redirect, // a redirect of the game's load: ask() the game
    };
    // The engine asks about a navigation (whatever is done with it).
    void navigationAsked(const char* url);
    Navigation classify(const std::string& url, bool historyMove, bool redirect);
    // The game's load (or a navigation of its move) to `url`: allowed at
    // once, its should-start question asked before.
    void use(WebKitPolicyDecision* decision, const std::string& url);
    // A redirect of the game's load: asked of the game, the engine waiting.
    void ask(WebKitPolicyDecision* decision, const std::string& url);
    // The game's load ends without a report (a bridge call).
    void endQuietly();
    // The game's load fails with a report (the view has logged why).
    void fail(const std::string& url);
    // A response of `url` the engine cannot show was dropped: the failure
    // the engine reports for it is one.
    void responseDropped(const std::string& url);
    // A navigation to a URL of `length` bytes, past the URL bound, is
    // refused: when it redirects the game's load, that load fails with a
    // line naming the bound (true), the page being left staying as it is.
    bool redirectPastBound(bool redirect, std::size_t length);

    // The engine's events.
    void started();
    void redirected();
    void committed();
    void finished();
    // A failure the engine reports for the main frame (`provisional`: before
    // its content).
    void failed(bool provisional, const char* url, const GError* error);
    // The view's history changed (an entry added, the current one moved).
    void historyChanged();
    // The engine's URL for the view changed.
    void uriChanged();
    // The page is being stopped: what the engine still says of it waits for
    // its process's end (processGone).
    void pageStopping();
    bool stopping() const { return _stopping; }
    // The page's web process ended (stopped or crashed; the view has logged
    // why): its page fails, and the game's load that had not come yet starts
    // again in a fresh one.
    void processGone();

    // The entry of the view's history one before (-1) or after (1) the one
    // a step of the game's goes from; null when there is none.
    WebKitBackForwardListItem* entryBeside(int offset) const;

    // The page shown (empty before the first): the one whose process a stop
    // ends, never a load under way.
    const std::string& shownURL() const { return _shown; }
    // Whether a load of the game's is leaving the page shown: the page's own
    // navigations are not followed meanwhile.
    bool leavingPage() const;
    // Whether the engine's URL for the view names the page shown: no
    // request given to the engine waits for its decision, and no load is on
    // its way to commit.
    bool engineNamesShown() const;

private:
    struct Load;
    struct Run;
    enum class State { Asking, Issued, Decided, Started, Committed };
    enum class Owner { Game, Page, Nobody };

    void issue();
    // Whether a start the engine makes now is that of a load given up.
    bool startsGivenUp() const;
    // Gives the engine the load (or gives it again); `settled`: the engine
    // named the page shown, no load given up still under way.
    void giveEngine(const Request& request, bool settled);
    // Whether the main frame may go to a data: URL.
    void allowDataPages(bool allowed);
    // Whether the page's process answering tells whether a decided load was
    // taken: the load stays in the page's process (the same site).
    bool answerTells() const;
    // Asks the page's process for an answer, which supersedes any asked
    // before; once it comes, a load still decided and not started was done
    // in place or dropped.
    void confirmSoon();
    void confirmed(std::uint64_t confirmation);
    bool doneInPlace() const;
    // The load, done in the document shown, is reported finished.
    void finishInPlace();
    // A reload that went to the page shown's entry in place reloads it.
    void reloadInPlace();
    // Starts the load again once the engine's signal is over; `endProcess`:
    // the page being left is still there, and its process is ended first.
    void restart(const std::string& why, bool endProcess);
    // Lets the load go, reporting it failed (and logging why, when given).
    void end(bool report, const std::string& why);
    // The game's load ends with the report of the engine's run of it (a
    // failure logged with `why`, when given).
    void endRun(bool finished, const std::string& url, const std::string& why = std::string());
    // The engine's URL for the view ("" past the URL bound).
    std::string engineURL() const;
    // Keeps the engine's current entry as the page shown's, when it is.
    void noteShownEntry();
    void logPageFailure(const std::string& url, const std::string& why);
    static gboolean onTimeout(gpointer data);
    static gboolean onRestart(gpointer data);
    static std::string refusalReason(const std::string& url);

    HostChannel& _channel;
    Hooks _hooks;
    WebKitWebView* _view = nullptr;
    WebKitWebContext* _context = nullptr;
    double _cleanTimeout = kDefaultCleanTimeoutSeconds;
    std::unique_ptr<Load> _load;
    // The engine's load of the main frame under way, from its start to its
    // finish or failure.
    std::unique_ptr<Run> _run;
    // The URL of a load given up after its navigation was let through and
    // before its start (until a page commits, or the page's process ends):
    // a start while the engine names it is that load's, and says nothing.
    std::string _givenUpDecided;
    // The URLs of loads given up after the engine was given them and before
    // it decided their navigations (the last kGivenUpKept): such a
    // navigation may still come, and is not made.
    static constexpr std::size_t kGivenUpKept = 8;
    std::deque<std::string> _givenUp;
    // The engine was given a request and has decided no navigation since:
    // its URL names that request.
    bool _requestPending = false;
    bool _stopping = false;
    // The page's web process holds no page: it was ended (or the view has
    // had none yet), and no load has committed since.
    bool _noPage = true;
    std::string _shown;
    // The page shown, when it is a page given as a string.
    std::shared_ptr<const Request> _shownString;
    // The entry of the view's history the page shown is at.
    std::shared_ptr<WebKitBackForwardListItem> _shownEntry;
    std::string _droppedResponse;
    guint _restartSource = 0;
    bool _restartEndsProcess = false;
    // Counts the answers asked of the page's process and the starts given
    // to the engine: an answer counts only while nothing of either came
    // after it was asked.
    std::uint64_t _confirmations = 0;
    LogThrottle _pageFailures;
    std::shared_ptr<HostLoads*> _self = std::make_shared<HostLoads*>(this);
};

} // namespace e2d
