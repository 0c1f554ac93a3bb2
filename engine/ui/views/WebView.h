#pragma once
// A widget that shows the platform's web view over the GL surface at the
// widget's place and size: it loads URLs, HTML strings and resource files,
// goes back and forward, evaluates scripts and reports loads and failures.
// Pages call the program through a JavaScript-bridge scheme: a navigation to
// a URL of that scheme is not loaded but handed, whole, to the JavaScript
// callback. The platform's view shows only while the widget is running and
// visible. Each web view, clones included, has its own platform view.
// Main thread only.

#include "ui/core/Widget.h"

#include <cstdint>
#include <functional>
#include <string>

namespace e2d {
namespace experimental {
namespace ui {

class WebViewImpl;

class WebView : public e2d::ui::Widget {
public:
    using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;
    using ccWebViewShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    // A script's result as text (ok), or why it failed (not ok).
    using ccWebViewEvaluateCallback = std::function<void(WebView* sender, bool ok, const std::string& result)>;

    // Autoreleased; null when init fails.
    static WebView* create();

    ~WebView() override;

    // Takes touches: fingers over the view belong to the page.
    bool init() override;

    std::string getDescription() const override { return "WebView"; }
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    virtual void setOpacityWebView(float opacity);
    virtual float getOpacityWebView() const;
    virtual void setBackgroundTransparent();

    void setJavascriptInterfaceScheme(const std::string& scheme);
    // `baseURL` is a folder below the resources (absolute names, ".." and URLs
    // refused: the load fails with the base).
    void loadHTMLString(const std::string& string, const std::string& baseURL = "");
    void loadURL(const std::string& url);
    // With cleanCachedData the request skips cached data and gives up after 60 s.
    void loadURL(const std::string& url, bool cleanCachedData);
    // A resource name, looked up through the search paths; one that is
    // refused (absolute, "..") or not found fails the load with the name.
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    // The result is not reported.
    void evaluateJS(const std::string& js);
    // The result reaches `callback` on a later frame; never after the view is
    // gone. A platform may give up on a script that takes too long (not ok).
    void evaluateJS(const std::string& js, const ccWebViewEvaluateCallback& callback);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounce);

    void setOnShouldStartLoading(const ccWebViewShouldStartLoading& callback) { _onShouldStartLoading = callback; }
    void setOnDidFinishLoading(const ccWebViewCallback& callback) { _onDidFinishLoading = callback; }
    void setOnDidFailLoading(const ccWebViewCallback& callback) { _onDidFailLoading = callback; }
    void setOnJSCallback(const ccWebViewCallback& callback) { _onJSCallback = callback; }
    const ccWebViewShouldStartLoading& getOnShouldStartLoading() const { return _onShouldStartLoading; }
    const ccWebViewCallback& getOnDidFinishLoading() const { return _onDidFinishLoading; }
    const ccWebViewCallback& getOnDidFailLoading() const { return _onDidFailLoading; }
    ccWebViewCallback getOnJSCallback() const { return _onJSCallback; }
    const ccWebViewCallback& getOnJSCallbackRef() const { return _onJSCallback; }

    WebViewImpl* getImpl() const { return _impl; }

protected:
    WebView();

    // Fingers on the view go to the page (taps, and drags that scroll it).
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    e2d::ui::Widget* createCloneInstance() override;
    void copyClassProperties(e2d::ui::Widget* model) override;

private:
    ccWebViewShouldStartLoading _onShouldStartLoading;
    ccWebViewCallback _onDidFinishLoading;
    ccWebViewCallback _onDidFailLoading;
    ccWebViewCallback _onJSCallback;
    WebViewImpl* _impl;
};

} // namespace ui
} // namespace experimental
} // namespace e2d
