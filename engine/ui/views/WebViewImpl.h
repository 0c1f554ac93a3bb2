#pragma once
// The half of a web view that talks to the platform's web view: it owns the
// NativeWebView, routes its reports to the widget's callbacks, keeps its
// frame on the widget's screen rectangle and its visibility in step.
// Main thread only.

#include "math/Mat4.h"
#include "platform/NativeWebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace e2d {

class Renderer;
class Touch;

namespace experimental {
namespace ui {

class WebView;

class WebViewImpl {
public:
    explicit WebViewImpl(WebView* webView);
    virtual ~WebViewImpl();
    WebViewImpl(const WebViewImpl&) = delete;
    WebViewImpl& operator=(const WebViewImpl&) = delete;

    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL);
    void loadURL(const std::string& url, bool cleanCachedData);
    // `fileName` is a resource name: absolute names and ".." are refused.
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    // The result goes to `callback` (may be empty) with the widget as sender.
    void evaluateJS(const std::string& js, const std::function<void(WebView*, bool, const std::string&)>& callback);
    // A finger of the widget, handed to the page at its place on the page.
    void touch(NativeWebView::TouchPhase phase, Touch* touch);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounce);

    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    virtual void setVisible(bool visible);
    virtual void setOpacityWebView(float opacity);
    virtual float getOpacityWebView() const;
    virtual void setBackgroundTransparent();

    NativeWebView* getNativeView() const { return _native.get(); }

private:
    std::unique_ptr<NativeWebView> _native;
    WebView* _webView;
};

} // namespace ui
} // namespace experimental
} // namespace e2d
