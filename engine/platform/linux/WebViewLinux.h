#pragma once
// This port's web view. There is no browser engine among our libraries, so
// it renders no page, runs no script and fetches nothing: it keeps every
// call, state and report a web view has and paints a placeholder rectangle
// (white, at the view's opacity; nothing when transparent) where the page
// would be.
//
// What it does with a navigation: a URL of the JavaScript-bridge scheme goes
// to onJsCallback and is never loaded; any other is put to
// shouldStartLoading, and an allowed one "loads": HTML strings, data and
// readable files finish, everything else (http, https, missing files, bad
// URLs) fails, since nothing here can fetch it. Reports arrive on the next
// tick, as a platform's would arrive on a later turn of its run loop. A
// finished load becomes the current page of a back/forward history.
// Main thread only.

#include "platform/NativeWebView.h"
#include "platform/linux/NativeOverlay.h"

#include <string>
#include <vector>

namespace e2d {

class WebViewLinux : public NativeWebView, public NativeOverlay {
public:
    // URLs longer than this are refused (reported as failed loads).
    static constexpr std::size_t kMaxURLLength = 8192;

    WebViewLinux() = default;
    ~WebViewLinux() override;

    void setJavascriptInterfaceScheme(const std::string& scheme) override { _jsScheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const override { return _jsScheme; }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL) override;
    void loadUrl(const std::string& url, bool cleanCachedData) override;
    void loadFile(const std::string& fullPath) override;
    void stopLoading() override;
    void reload() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void evaluateJS(const std::string& script) override;
    void setScalesPageToFit(bool) override {}
    void setBounces(bool bounces) override;
    void setOpacityWebView(float opacity) override;
    float getOpacityWebView() const override;
    void setBackgroundTransparent() override;
    void setVisible(bool visible) override;
    void setFrame(float x, float y, float width, float height) override;

    // A navigation the page itself starts (a followed link, a script
    // setting the location): decided like any other. Nothing renders pages
    // here, so only code that stands in for a page calls it.
    void navigateFromPage(const std::string& url);

    // The platform's own view has been made.
    bool hasWebView() const { return _created; }
    // The URL of the page shown; empty before any load finished.
    std::string getCurrentURL() const;
    bool isOpaque() const { return _opaque; }
    bool getBounces() const { return _bounces; }
    // The last request: whether it skipped cached data and its time-out (0: the default).
    bool lastRequestIgnoredCache() const { return _lastIgnoredCache; }
    double lastRequestTimeout() const { return _lastTimeout; }
    // The scheme of a URL (the part before ':'), lower case; empty when it has none.
    static std::string schemeOf(const std::string& url);
    // A file URL for a path on this machine, percent-escaping what a URL may not hold.
    static std::string fileURLForPath(const std::string& path);

protected:
    void paint(NativeViewPainter& painter, const GLView& view) override;
    void tick() override;

private:
    enum class Outcome { FINISH, FAIL };
    struct PendingLoad {
        std::string url;
        Outcome outcome;
        // Where the finished page goes: a new history entry, or an existing one.
        int historyIndex;
    };

    void setupWebView();
    // Decides a navigation; true when it may load.
    bool decide(const std::string& url);
    void startLoad(const std::string& url, Outcome outcome, int historyIndex = -1);
    // FINISH for what this view can "load" without a browser, FAIL otherwise.
    static Outcome outcomeFor(const std::string& url);

    std::string _jsScheme;
    bool _created = false;
    bool _opaque = true;
    bool _transparentBackground = false;
    bool _bounces = true;
    float _alpha = 1.0f;
    bool _lastIgnoredCache = false;
    double _lastTimeout = 0.0;
    std::vector<std::string> _history;
    int _historyIndex = -1;
    std::vector<PendingLoad> _pending;
};

} // namespace e2d
