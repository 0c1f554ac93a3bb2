#pragma once
// This port's web view: a browser engine that renders off screen. Each view
// runs its pages in a web process of its own (with a network process beside
// it); frames arrive as shared-memory buffers, are copied on the main thread
// and uploaded into a texture painted over the GL surface at the view's
// frame, stretched to fill it. The page is laid out at the frame's size in
// points and rendered at the GL view's content scale.
//
// The engine talks to its processes through the default GLib main context,
// which the frame loop pumps a bounded amount per frame (WebEnginePump):
// reports, frames and script results all arrive during those pumps, never
// from another thread. load-finished may come before the page's first
// painted frame: the texture follows every frame the page sends.
//
// Every request a page makes (frames, scripts, images, styles, media) for
// a file outside the resource search paths is cancelled inside the web
// process by the request guard (webview-guard/), before the file is read.
//
// Navigations: a URL of the JavaScript-bridge scheme goes to onJsCallback on
// the next frame (at most kMaxWaitingBridgeCalls wait; later ones are
// dropped) and is never loaded; a file URL outside the resource search paths
// is refused and reported as a failed load; any other main-frame or frame
// navigation is put to shouldStartLoading. URLs past kMaxURLLength go
// nowhere. A finished main-frame load reports the view's current URL; a
// load that fails before any content arrived reports the URL it was for (not
// when the program itself refused it or a newer load replaced it), and so
// does one the engine refused on its own (a blocked port) and a page whose
// web process passed the memory limit. Scripts answer within
// kDefaultScriptTimeoutSeconds of the page's web process running (a script
// sent while it starts waits for it, up to a minute) or answer nothing;
// scripts run in the page's web process, where a result longer than
// kMaxScriptResultCharacters answers not ok without leaving it. Dialogs
// (alert, confirm, prompt) are logged, their text escaped and cut, and
// answered as closed. A page that asks too much of the program (its
// navigations, dialogs, titles or history URLs past their budgets) is
// stopped: its web process ends, its load is reported failed and the next
// load starts another.
// When the engine cannot start (no backend), every load fails at once and
// scripts report no result. The view's web process ends with it, even when
// a script keeps it busy. Main thread only.

#include "platform/NativeWebView.h"
#include "platform/linux/NativeOverlay.h"
#include "platform/linux/WebNavigationBudget.h"
#include "platform/linux/WebTextBudget.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _GCancellable GCancellable;
struct wpe_view_backend;

namespace e2d {

class WebViewLinux : public NativeWebView, public NativeOverlay {
public:
    // URLs longer than this are refused: loads (reported as failed),
    // navigations and bridge calls alike.
    static constexpr std::size_t kMaxURLLength = 8192;
    // Frames larger than this on either side are not shown.
    static constexpr int kMaxFrameSide = 8192;
    // Bridge calls waiting for the next frame; more are dropped (with a log line).
    static constexpr std::size_t kMaxWaitingBridgeCalls = 64;
    // The memory limit of a view's web process, in MB, unless
    // E2D_WEBVIEW_MEMORY_MB (digits, kMinMemoryLimitMB to 65536) says another
    // when the view's engine starts; a page growing past it is stopped and
    // its load fails.
    static constexpr unsigned kDefaultMemoryLimitMB = 1024;
    // The least limit: a web process showing a one-line page measures about
    // 140 MB, so a lower limit would stop every page.
    static constexpr unsigned kMinMemoryLimitMB = 160;
    // A script whose result is longer than this answers not ok: it is run
    // and weighed in the page's web process, and the result never leaves it.
    static constexpr std::size_t kMaxScriptResultCharacters = std::size_t(4) << 20;
    // A script with no answer after this long answers nothing (not ok).
    static constexpr double kDefaultScriptTimeoutSeconds = 5.0;

    // Changes the script time-out for later scripts (tests); 0 puts the default back.
    static void setScriptTimeout(double seconds);
    // The clock the pages' budgets are counted by (tests hold it still, so a
    // page's rates never refill however slowly a busy machine runs it);
    // null puts the steady clock back.
    using BudgetClock = std::function<std::chrono::steady_clock::time_point()>;
    static void setBudgetClock(BudgetClock clock);
    // The memory limit a view made now would have.
    static unsigned memoryLimitMB();
    // Whether `path` (symbolic links followed) is a resource search path or
    // lies below one.
    static bool isInsideResources(const std::string& path);
    // The resource search paths as real paths (symbolic links followed).
    static std::vector<std::string> resourceFolders();
    // False (with why) for a file URL outside the resource search paths, of
    // another machine or naming a folder (the engine would show its
    // listing); every other URL is reachable.
    static bool isReachable(const std::string& url, std::string& why);

    // True when the browser engine and its off-screen backend start here.
    static bool isEngineAvailable();

    WebViewLinux() = default;
    ~WebViewLinux() override;

    void setJavascriptInterfaceScheme(const std::string& scheme) override { _jsScheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const override { return _jsScheme; }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL) override;
    void loadUrl(const std::string& url, bool cleanCachedData) override;
    void loadFile(const std::string& fullPath) override;
    void refuseFile(const std::string& name) override;
    void stopLoading() override;
    void reload() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void evaluateJS(const std::string& script, ScriptResult onResult) override;
    void setScalesPageToFit(bool) override {}
    void setBounces(bool bounces) override;
    void setOpacityWebView(float opacity) override;
    float getOpacityWebView() const override;
    void setBackgroundTransparent() override;
    void setVisible(bool visible) override;
    void setFrame(float x, float y, float width, float height) override;
    Rect getFrame() const override { return getOverlayFrame(); }
    void dispatchTouch(TouchPhase phase, int id, float x, float y) override;

    // The platform's own view has been made.
    bool hasWebView() const { return _view != nullptr; }
    // The URL of the page shown; empty before any load.
    std::string getCurrentURL() const;
    bool isOpaque() const { return _opaque; }
    bool getBounces() const { return _bounces; }
    // The last request: whether it skipped cached data and its time-out (0: none).
    bool lastRequestIgnoredCache() const { return _lastIgnoredCache; }
    double lastRequestTimeout() const { return _lastTimeout; }
    // Frames received from the page so far, and the size of the last one.
    int framesReceived() const { return _framesReceived; }
    // The most bridge calls that ever waited for a frame at once.
    std::size_t mostWaitingBridgeCalls() const { return _mostWaitingBridgeCalls; }
    // Navigations (bridge calls included) the engine has asked this view about.
    std::size_t navigationsAsked() const { return _navigationsAsked; }
    // The memory limit of this view's web process (0 before it started).
    unsigned getMemoryLimitMB() const { return _memoryLimitMB; }
    int pageFrameWidth() const { return _pixelWidth; }
    int pageFrameHeight() const { return _pixelHeight; }
    // The scheme of a URL (the part before ':'), lower case; empty when it has none.
    static std::string schemeOf(const std::string& url);
    // A file URL for a path on this machine, percent-escaping what a URL may not hold.
    static std::string fileURLForPath(const std::string& path);

    enum class Decision { LOAD, REFUSE, BRIDGE };
    // How a navigation to `url` is decided: bridge-scheme URLs go to the
    // bridge; others load when `ask` (may be empty) allows them.
    static Decision decideNavigation(const std::string& url, const std::string& jsScheme,
                                     const ShouldStartLoading& ask);

protected:
    void paint(NativeViewPainter& painter, const GLView& view) override;
    // Hands the bridge calls waiting since the last frame to onJsCallback.
    void tick() override;

private:
    struct FrameSink;
    struct PendingScript;
    friend struct WebViewLinuxSignals;

    // Makes the platform view on first need; false when the engine cannot start.
    bool setupWebView();
    void destroyWebView();
    void failSoon(const std::string& url);
    void applySize();
    void copyFrame(const std::uint8_t* argb, int width, int height, int stride, bool hasAlpha);
    void startLoadURL(const std::string& url);
    void queueBridgeCall(const std::string& url);
    // Ends the page's web process (on the next pump) because it asked too
    // much of the program (`why`, e.g. "its navigations passed their
    // budget (...)"), and reports its load failed.
    void stopPage(const std::string& why);
    // The page's web process has gone (ended by us or on its own): the next
    // load starts another, and the page's load is reported failed (`url`).
    void pageProcessGone(const std::string& url);
    // Tells the web processes' request guard the resource folders (and the
    // base of a page given as a string), when they changed since it was
    // last told or `always`.
    void sendResourceFolders(bool always = false);
    // Sends a script that answers once the page's web process runs scripts.
    void probeProcess();
    // Sends a pending script to the page's web process to run.
    void sendScript(const std::shared_ptr<PendingScript>& pending);
    // The page's web process runs: scripts waiting for it start their time.
    void processHeard();
    // Why the engine may have refused a load on its own.
    static std::string refusalReason(const std::string& url);

    std::string _jsScheme;
    bool _opaque = true;
    bool _transparentBackground = false;
    bool _bounces = true;
    float _alpha = 1.0f;
    bool _lastIgnoredCache = false;
    double _lastTimeout = 0.0;

    WebKitWebContext* _context = nullptr;
    WebKitWebView* _view = nullptr;
    wpe_view_backend* _backend = nullptr;
    FrameSink* _sink = nullptr;
    GCancellable* _cancellable = nullptr;
    unsigned _timeoutSource = 0;
    // The load under way failed before any content arrived.
    bool _loadFailed = false;
    // The URL the load under way started with.
    std::string _startedURL;
    // The page's web process has been heard from (it runs).
    bool _processHeard = false;
    bool _processProbeSent = false;
    // Scripts sent before the web process ran; their time starts when it does.
    std::vector<std::shared_ptr<PendingScript>> _scriptsAwaitingProcess;
    // The base URL of the page loaded last from a string (until a URL is
    // loaded), and whether the engine has yet to ask about its load.
    std::string _dataLoadBase;
    bool _dataLoadBasePending = false;
    unsigned _memoryLimitMB = 0;
    // The resource folders and string page base the request guard was last given.
    std::vector<std::string> _guardFolders;
    std::string _guardStringBase;
    // What the page's web process has asked through navigations, and
    // whether it is being ended for asking too much.
    WebNavigationBudget _navigationBudget;
    // What it has handed over as dialogs and titles.
    WebTextBudget _textBudget;
    bool _stoppingPage = false;
    std::deque<std::string> _bridgeCalls;
    std::size_t _droppedBridgeCalls = 0;
    std::size_t _mostWaitingBridgeCalls = 0;
    std::size_t _navigationsAsked = 0;
    // A response dropped because it was no page (reported as a failed load).
    std::string _droppedResponse;
    // Tells pending script results and deferred reports whether the view still exists.
    std::shared_ptr<WebViewLinux*> _self = std::make_shared<WebViewLinux*>(this);

    // The newest page frame, RGBA rows top to bottom, waiting for upload.
    std::vector<std::uint8_t> _pixels;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    bool _pixelsDirty = false;
    // The upload, converted to premultiplied RGBA at the view's opacity.
    std::vector<std::uint8_t> _rgba;
    float _uploadedAlpha = -1.0f;
    int _framesReceived = 0;
    GLuint _texture = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;

    // The page's size in points and its scale, as last given to the engine.
    int _pageWidth = 0;
    int _pageHeight = 0;
    float _pageScale = 1.0f;
};

} // namespace e2d
