#pragma once
// The platform's web view, laid over the GL view at a web-view widget's
// place. The widget's implementation owns one and keeps its frame and
// visibility in step; the view loads, navigates and reports through four
// callables. A navigation to a URL whose scheme is the JavaScript-bridge
// scheme is never loaded: its whole URL goes to the bridge callable.
//
// The platform's own view is made on first need: the operations marked
// "creates" make it, the others act on whatever exists (before that they do
// nothing and answer false or 0). Frames are in GL-view points with the
// origin at the top left. The port defines create(). Main thread only.

#include "math/Rect.h"

#include <functional>
#include <memory>
#include <string>

namespace e2d {

class NativeWebView {
public:
    using ShouldStartLoading = std::function<bool(const std::string& url)>;
    using UrlCallback = std::function<void(const std::string& url)>;
    // A script's result as text (ok), or why it failed (not ok).
    using ScriptResult = std::function<void(bool ok, const std::string& text)>;
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

    static std::unique_ptr<NativeWebView> create();

    virtual ~NativeWebView() = default;

    // Asked before every ordinary navigation; unset allows it.
    ShouldStartLoading shouldStartLoading;
    UrlCallback didFinishLoading;
    // A load that failed before any content arrived, with the URL it was for.
    UrlCallback didFailLoading;
    UrlCallback onJsCallback;

    virtual void setJavascriptInterfaceScheme(const std::string& scheme) = 0;
    virtual const std::string& getJavascriptInterfaceScheme() const = 0;

    // Creates. `baseURL` is a folder below the application's resources.
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                          const std::string& baseURL) = 0;
    // Creates. With cleanCachedData the request skips cached data and gives up after 60 s.
    virtual void loadUrl(const std::string& url, bool cleanCachedData) = 0;
    // Creates. `fullPath` is a path on this machine; one outside the
    // resource search paths, or a name that is no full path (a resource not
    // found), is not loaded: the load fails with it as given.
    virtual void loadFile(const std::string& fullPath) = 0;
    // Creates. A file name the caller refused (and logged why): nothing is
    // loaded and the load fails with the name as given.
    virtual void refuseFile(const std::string& name) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Creates. The result goes to onResult (may be empty) on a later turn of
    // the frame loop; never when the view is gone by then. A port may give
    // up on a script that takes too long (not ok).
    virtual void evaluateJS(const std::string& script, ScriptResult onResult) = 0;
    virtual void setScalesPageToFit(bool scales) = 0;
    virtual void setBounces(bool bounces) = 0;

    // Creates. The view's alpha; it becomes opaque.
    virtual void setOpacityWebView(float opacity) = 0;
    virtual float getOpacityWebView() const = 0;
    // Creates. Non-opaque with a clear background.
    virtual void setBackgroundTransparent() = 0;
    // Creates.
    virtual void setVisible(bool visible) = 0;
    // Creates; a frame equal to the current one changes nothing.
    virtual void setFrame(float x, float y, float width, float height) = 0;
    virtual Rect getFrame() const = 0;
    // A finger on the page, in points from the frame's top-left corner; a
    // port whose view gets touches by itself ignores these.
    virtual void dispatchTouch(TouchPhase /*phase*/, int /*id*/, float /*x*/, float /*y*/) {}
};

} // namespace e2d
