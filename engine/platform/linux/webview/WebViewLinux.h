#pragma once
// This port's web view. The browser engine runs in a host program of its own
// (e2d-webview-host, one per view, started on the view's first need): the
// page, its web and network processes, the engine's copies of everything the
// page says live there, never in the game. The view talks to its host in
// WebHostProtocol messages over a socket, each read within its kind's bound
// and never waited for: commands go out through a bounded queue written as
// the socket takes them, the host's reports are read a bounded amount each
// frame (tick), and the page's pictures arrive in shared buffers the view
// made (WebPictureRing), the newest uploaded into a texture at paint time and
// stretched over the view's frame. The page is laid out at the frame's size
// in points and rendered at the GL view's content scale.
//
// A host that sends a message past its bound or one that does not decode,
// that ends (a crash), whose resident size passes the memory limit, or that
// does not answer (its start, a ping, what the view sends it) within its
// time-out is ended: the view's page is reported failed, with a log line
// saying why, pending scripts answer not ok, the view shows nothing, and the
// next load starts another host. A host that cannot start fails the load
// with the reason.
//
// What the host decides and reports: navigations (URLs past kMaxURLLength
// go nowhere; the page's budgets; bridge calls, handed to onJsCallback on
// the next frame, at most kMaxWaitingBridgeCalls waiting; file URLs outside
// the resource search paths refused and reported failed; other navigations
// put to shouldStartLoading), finished and failed loads (every load the
// game asks for ends in one report, a finish or a failure, whatever the page
// being left does; one with cleanCachedData fails after its time-out),
// scripts (run in the page's web process, where a result longer than
// kMaxScriptResultCharacters answers not ok; one with no answer within the
// script time-out answers not ok and ends the page's web process, so the
// page fails), pages that ask too much or give no sign of life (stopped:
// the page fails and the next load starts another web process) and dialogs
// (logged, answered as closed).
// Main thread only.

#include "platform/NativeWebView.h"
#include "platform/linux/NativeOverlay.h"
#include "platform/linux/webview/WebHostProtocol.h"
#include "platform/linux/webview/WebPictureRing.h"
#include "platform/linux/webview/WebRateBucket.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class WebHostChannel;
class WebHostProcess;

class WebViewLinux : public NativeWebView, public NativeOverlay {
public:
    // URLs longer than this are refused: loads (reported as failed),
    // navigations and bridge calls alike.
    static constexpr std::size_t kMaxURLLength = WebHostProtocol::kMaxURLBytes;
    // Frames larger than this on either side are not shown.
    static constexpr int kMaxFrameSide = static_cast<int>(WebHostProtocol::kMaxPictureSide);
    // Bridge calls waiting for the next frame; more are dropped (with a log line).
    static constexpr std::size_t kMaxWaitingBridgeCalls = 64;
    // The memory limit of a view's browser (its host and the engine's web
    // and network processes together), in MB, unless E2D_WEBVIEW_MEMORY_MB
    // (digits, kMinMemoryLimitMB to 65536) says another when the view's host
    // starts; a page growing past it is stopped and its load fails.
    static constexpr unsigned kDefaultMemoryLimitMB = 1024;
    // The least limit: the browser's processes showing a one-line page
    // measure about 145 MB together, one at the frame's full size more, so
    // a lower limit would leave a page next to nothing of its own.
    static constexpr unsigned kMinMemoryLimitMB = 256;
    // A script whose result is longer than this answers not ok: it is run
    // and weighed in the page's web process, and the result never leaves it.
    static constexpr std::size_t kMaxScriptResultCharacters = WebHostProtocol::kMaxResultCharacters;
    // A script with no answer after this long answers not ok, and the
    // page's web process, busy in it, is ended.
    static constexpr double kDefaultScriptTimeoutSeconds = 5.0;
    // The host's Hello within this long of its start; each answer within
    // the answer time-out.
    static constexpr double kDefaultHostStartSeconds = 60.0;
    static constexpr double kDefaultHostAnswerSeconds = 10.0;

    // A request that skips cached data (loadUrl with cleanCachedData)
    // fails after this long without its page.
    static constexpr double kDefaultCleanRequestSeconds = 60.0;

    // Changes the script time-out for later scripts (tests); 0 puts the default back.
    static void setScriptTimeout(double seconds);
    // Changes the time-out of later requests that skip cached data (tests);
    // 0 puts the default back.
    static void setCleanRequestTimeout(double seconds);
    // Changes the host's time-outs (tests); 0 puts a default back.
    static void setHostTimeouts(double startSeconds, double answerSeconds);
    // The clock the pages' budgets are counted by in hosts started later
    // (tests hold it still, so a page's rates never refill however slowly a
    // busy machine runs it, or move it a second at each reading).
    static void setBudgetClock(WebHostBudgetClock clock);
    // The host program views started later run (tests); empty: the usual one.
    static void setHostProgram(const std::string& path);
    static std::string hostProgram();
    // The memory limit a view's host started now would have.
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

    // True when the host program is there and says the browser engine and
    // its off-screen backend start here (asked once, waited for).
    static bool isEngineAvailable();

    WebViewLinux() = default;
    ~WebViewLinux() override;

    void setJavascriptInterfaceScheme(const std::string& scheme) override;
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

    // The platform's own view has been made (a host started for it).
    bool hasWebView() const { return _made; }
    // The host's process (0 when none runs).
    int hostPid() const;
    // The URL of the page shown; empty before any load.
    std::string getCurrentURL() const { return _currentURL; }
    bool isOpaque() const { return _opaque; }
    bool getBounces() const { return _bounces; }
    // Pictures received from the page so far, and the size of the last one.
    int framesReceived() const { return _framesReceived; }
    // The most bridge calls that ever waited for a frame at once.
    std::size_t mostWaitingBridgeCalls() const { return _mostWaitingBridgeCalls; }
    // Navigations (bridge calls included) the engine has asked the host
    // about, as the host last said.
    std::size_t navigationsAsked() const { return _navigationsAsked; }
    // The memory limit of this view's host and web process (0 before one started).
    unsigned getMemoryLimitMB() const { return _memoryLimitMB; }
    int pageFrameWidth() const { return _pictureWidth; }
    int pageFrameHeight() const { return _pictureHeight; }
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
    // Reads the host's reports, hands the waiting bridge calls to
    // onJsCallback, keeps the host to its time-outs and bounds.
    void tick() override;

private:
    struct PendingScript {
        ScriptResult onResult;
        std::chrono::steady_clock::time_point deadline;
    };

    // Starts a host on first need (or after one ended, when `again`); false
    // when none can start (logged, with why).
    bool setupWebView(bool again = false);
    bool startHost();
    // Starts the host's process and its channel; false when it cannot
    // start (said once for each reason).
    bool launchHost();
    // What the view knew of its last host and page goes.
    void forgetLastHost();
    // The host's first messages: the view's limits, settings, scheme,
    // folders, size, visibility and background.
    void greetHost();
    // Ends the host for `why` ("ended unexpectedly (...)", ...): the page
    // fails, scripts answer not ok, the view shows nothing.
    void endHost(const std::string& why);
    // Ends the host quietly (the view goes).
    void dropHost();
    bool send(const WebHostMessage& message, const std::vector<int>& files = {});
    void sendSimple(WebHostKind kind);
    // Runs `then` on the next tick, unless the view is gone by then.
    void later(std::function<void()> then);
    void failSoon(const std::string& url);
    void startLoadURL(const std::string& url, bool cleanCachedData);
    // The host's settings, when they changed since it was last told or `always`.
    bool sendSettings(bool always);
    void applySize();
    // Tells the host the resource folders, when they changed since it was
    // last told or `always`.
    void sendResourceFolders(bool always = false);
    // A host whose end of the socket closed is ended once it is reaped, so
    // how it ended can be told, or after a grace.
    void endClosedHost();
    // Reads the host's messages within the frame's bounds; false when the
    // view went meanwhile.
    bool readHost();
    // Writes what waits for the host, keeps it to its time-outs and bounds,
    // and sends the picture buffers owed once it took the last ones.
    void serveHost();
    // One message of the host; false when it broke the protocol (why set).
    bool handle(const WebHostMessage& message, std::string& why);
    bool handleHello(const WebHostMessage& message, std::string& why);
    void handlePong(const WebHostMessage& message);
    bool handleState(const WebHostMessage& message, std::string& why);
    void handleLoadReport(const WebHostMessage& message);
    // Answers the host's should-start question.
    void handleAsk(const WebHostMessage& message);
    bool handleResult(const WebHostMessage& message, std::string& why);
    bool handlePicture(const WebHostMessage& message, std::string& why);
    void queueBridgeCall(const std::string& url);
    // The host's time-outs and memory; false when it was ended.
    bool watchHost();
    // Why the host is to end, each of these; empty when it is not.
    std::string hostUnstarted(std::chrono::steady_clock::time_point now) const;
    std::string hostUnanswering(std::chrono::steady_clock::time_point now) const;
    // Looks at the host's size once every kMemoryEvery.
    std::string hostPastMemory(std::chrono::steady_clock::time_point now);
    std::string hostOverdueScript(std::chrono::steady_clock::time_point now) const;
    // Asks the host for a sign of life when it is time; false when it was
    // ended meanwhile.
    bool pingHost(std::chrono::steady_clock::time_point now);
    // A new scale of the GL view lays the page out again at it.
    void followViewScale(const GLView& view);
    // Converts a picture of the page to the texture at the view's opacity.
    void uploadPicture(const WebPictureRing::Picture& picture, float alpha);
    // Hands the waiting bridge calls to onJsCallback; false when the view
    // went meanwhile.
    bool deliverBridgeCalls();
    // Runs what later() put off.
    void runDue();
    // Logs a line of the host's, or counts it as dropped past this view's
    // rate of them; the count goes out once the rate has room (or
    // `always`).
    void logHostLine(const std::string& line);
    void logDroppedHostLines(bool always = false);
    // Whether one more line of the host's may be logged now (taking it).
    bool takeHostLine();

    std::string _jsScheme;
    bool _opaque = true;
    bool _transparentBackground = false;
    bool _bounces = true;
    float _alpha = 1.0f;
    bool _made = false;
    // The last start of a host failed (and why): only a load tries again.
    bool _startFailed = false;
    std::string _startFailure;

    std::unique_ptr<WebHostProcess> _host;
    std::unique_ptr<WebHostChannel> _channel;
    std::chrono::steady_clock::time_point _hostStarted;
    bool _helloHeard = false;
    // The host closed its end of the socket; its end is told once reaped.
    bool _hostClosed = false;
    std::chrono::steady_clock::time_point _hostClosedAt;
    std::uint64_t _pingSequence = 0;
    bool _pingOut = false;
    std::chrono::steady_clock::time_point _pingSent;
    std::chrono::steady_clock::time_point _memoryLooked;
    unsigned _memoryLimitMB = 0;
    double _sentScriptTimeout = 0.0;
    double _sentCleanRequestTimeout = 0.0;
    std::vector<std::string> _sentFolders;
    // The URL of the page asked for last, and whether one was asked of this host.
    std::string _askedURL;
    bool _pageAsked = false;

    std::map<std::uint64_t, PendingScript> _scripts;
    std::uint64_t _nextScript = 1;
    std::deque<std::function<void()>> _later;
    std::deque<std::string> _bridgeCalls;
    std::size_t _droppedBridgeCalls = 0;
    std::size_t _mostWaitingBridgeCalls = 0;
    std::size_t _navigationsAsked = 0;
    // This view's host's log lines within their rate: the bucket, when it
    // was last filled back, and the lines dropped since a count went out.
    WebRateBucket _hostLines;
    std::chrono::steady_clock::time_point _hostLinesFilled = std::chrono::steady_clock::now();
    std::size_t _hostLinesDropped = 0;
    std::string _currentURL;
    bool _canGoBack = false;
    bool _canGoForward = false;
    // Tells callbacks and deferred work whether the view still exists.
    std::shared_ptr<WebViewLinux*> _self = std::make_shared<WebViewLinux*>(this);

    WebPictureRing _pictures;
    // New buffers wait until the host has taken the ones sent before.
    bool _buffersOwed = false;
    int _framesReceived = 0;
    int _pictureWidth = 0;
    int _pictureHeight = 0;
    // The upload, converted to premultiplied RGBA at the view's opacity.
    std::vector<std::uint8_t> _rgba;
    std::uint64_t _uploadedSequence = 0;
    float _uploadedAlpha = -1.0f;
    GLuint _texture = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;

    // The page's size in points and its scale, as last given to the host.
    int _pageWidth = 0;
    int _pageHeight = 0;
    float _pageScale = 1.0f;
};

} // namespace e2d
