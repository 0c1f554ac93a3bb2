#pragma once
// The browser engine's side of one web view, in the host program: the
// engine's view with its off-screen backend (HostPictures), its own
// ephemeral web context (so its web and network processes end with it),
// the navigation decisions that need the engine, the page's budgets, its
// dialogs and titles, the scripts (HostScripts) and the load reports. It
// does what the game's messages say and tells the game what happened; no
// text the page makes crosses to the game past its message's bound.
//
// Navigations are decided in the engine's policy signal: URLs over
// WebHostProtocol::kMaxURLBytes go nowhere; then the page's navigation
// budget; then the loads the game asked for (HostLoads: the page being left
// is not followed, the game's load is used as the game answered); then the
// bridge scheme (the URL goes to the game); then file URLs, which reach only
// files inside the resource folders the game names, never a folder; then the
// game's should-start question (asked with an Ask, the engine's decision
// kept until the Answer comes). The engine's load events go to HostLoads,
// which owns what they mean. A page whose URL grows past the URL bound in
// place (a fragment, the session history) is stopped, as is one passing its
// budgets, one whose web process gives no sign of life within the script
// time-out, and one running a script of the game past it: its web process
// is ended, its load is reported failed and the next load starts another
// process.

#include "platform/linux/webview-host/BrowserWatch.h"
#include "platform/linux/webview-host/HostLoads.h"
#include "platform/linux/webview-host/HostPictures.h"
#include "platform/linux/webview-host/HostScripts.h"
#include "platform/linux/webview-host/LogThrottle.h"
#include "platform/linux/webview-host/WebNavigationBudget.h"
#include "platform/linux/webview-host/WebTextBudget.h"
#include "platform/linux/webview/WebHostProtocol.h"

#include <glib.h>
#include <wpe/wpe.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _GCancellable GCancellable;

namespace e2d {

class HostChannel;

class HostView {
public:
    // Whether the engine and its off-screen backend start in this process
    // (false with why: then no page loads).
    static bool startEngine(std::string& why);

    explicit HostView(HostChannel& channel);
    ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    void handle(WebHostMessage& message);
    // The host was told to end by `signal`: the line saying so names the
    // page shown, and the end of its web process says nothing more.
    void toldToEnd(int signal);
    // Ends the page's web process and lets the engine go, for the host's end.
    void close();

private:
    friend struct HostViewSignals;

    void start(unsigned memoryLimitMB, WebHostBudgetClock clock);
    // The game's messages, by what they are about: the view itself, its
    // loads, its page.
    bool handleView(WebHostMessage& message);
    bool handleLoad(const WebHostMessage& message);
    void handlePage(WebHostMessage& message);
    // The engine's policy decisions. A response: false when the engine
    // decides (a page it can show). Navigations are all decided here, in
    // this order: the page being stopped, the URL bound and the page's
    // budget, the game's loads, the bridge scheme, file URLs, the game's
    // should-start answer.
    bool decideResponse(WebKitResponsePolicyDecision* response);
    void decideNavigation(WebKitPolicyDecision* decision);
    // Whether a navigation's URL of `length` bytes passes the page's budget
    // (else the page is stopped) and the URL bound (else it is logged, or
    // fails the game's load it redirects).
    bool withinBounds(std::size_t length, bool redirect);
    // A bridge call goes to the game instead of loading.
    void bridge(const std::string& url, bool gameLoad);
    // A navigation refused for `why` fails with a log line.
    void refuse(const std::string& url, const std::string& why, bool gameLoad);
    void loadURL(const std::string& url, bool skipCache);
    void loadData(const std::string& data, const std::string& type, const std::string& encoding,
                  const std::string& base);
    // What the engine's processes must know before a load the game asked for starts.
    void prepareLoad(const HostLoads::Request& request);
    // Ends the web process of the page being left, which cancelled the
    // game's load.
    void leavePage();
    void setSize(std::uint64_t width, std::uint64_t height, double scale);
    void touch(std::uint64_t phase, std::uint64_t finger, double x, double y);
    void answer(std::uint64_t id, bool allowed);
    void setVisible(bool visible);
    void setBackground(bool transparent);

    std::chrono::steady_clock::time_point budgetNow();
    // Tells the request guard of the web processes the resource folders
    // and the base of a page given as a string, when they changed or `always`.
    void sendFoldersToGuard(bool always);
    bool reachable(const std::string& url, std::string& why);
    // The page shown, whose process a stop ends (never a load under way).
    const std::string& shownURL() const { return _loads.shownURL().empty() ? _pageURL : _loads.shownURL(); }
    void noteURL();
    // Tells the game the page's URL and history (now, or soon: coalesced).
    void sendState();
    void sendStateSoon();
    void sendURL(WebHostKind kind, const std::string& url);
    // Asks the game's should-start question for `url`; the id its answer
    // comes with.
    std::uint64_t askGame(const std::string& url);
    // Ends the page's web process (on the next turn) because it asked too
    // much, and reports its load failed.
    void stopPage(const std::string& why);
    void pageProcessGone();
    // Logs a navigation refused for `why`, within the lines a second a
    // reason may have.
    void logRefusal(const std::string& url, const std::string& why);
    void processHeard();

    HostChannel& _channel;
    HostPictures _pictures;
    HostScripts _scripts;
    HostLoads _loads;
    BrowserWatch _browser;
    LogThrottle _refusals;
    WebKitWebContext* _context = nullptr;
    WebKitWebView* _view = nullptr;
    GCancellable* _cancellable = nullptr;
    unsigned _memoryLimitMB = 0;
    WebHostBudgetClock _clock = WebHostBudgetClock::Steady;
    double _clockSeconds = 0;
    std::string _jsScheme;
    std::vector<std::string> _folders;
    std::vector<std::string> _guardFolders;
    std::string _guardStringBase;
    bool _guardTold = false;
    // The base URL of the page loaded last from a string (until a URL is
    // loaded), and whether the engine has yet to ask about its load.
    std::string _dataLoadBase;
    bool _dataLoadBasePending = false;
    WebNavigationBudget _navigationBudget;
    WebTextBudget _textBudget;
    std::uint64_t _navigationsAsked = 0;
    // Decisions waiting for the game's answer, by the id it was asked with.
    std::map<std::uint64_t, WebKitPolicyDecision*> _asked;
    std::uint64_t _nextAsk = 1;
    // The page's URL, as the game may be told it: the last one within the
    // URL bound.
    std::string _pageURL;
    // The signal the host was told to end by (0: none).
    int _endSignal = 0;
    guint _stateSource = 0;
    std::vector<wpe_input_touch_event_raw> _touches;
    int _pageWidth = 1;
    int _pageHeight = 1;
    float _pageScale = 1.0f;
    bool _visible = false;
    bool _transparent = false;
};

} // namespace e2d
