#include "ui/views/WebViewImpl.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/events/Touch.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/SafeName.h"
#include "ui/core/Helper.h"
#include "ui/views/WebView.h"

namespace e2d {
namespace experimental {
namespace ui {

WebViewImpl::WebViewImpl(WebView* webView) : _native(NativeWebView::create()), _webView(webView)
{
    if (!_native)
        return;
    // Each callback is copied before it runs: it may close the widget, and
    // with it the callable it was stored in.
    _native->shouldStartLoading = [this](const std::string& url) {
        const auto callback = _webView->getOnShouldStartLoading();
        return callback ? callback(_webView, url) : true;
    };
    _native->didFinishLoading = [this](const std::string& url) {
        if (const auto callback = _webView->getOnDidFinishLoading())
            callback(_webView, url);
    };
    _native->didFailLoading = [this](const std::string& url) {
        if (const auto callback = _webView->getOnDidFailLoading())
            callback(_webView, url);
    };
    _native->onJsCallback = [this](const std::string& url) {
        if (const auto callback = _webView->getOnJSCallback())
            callback(_webView, url);
    };
}

WebViewImpl::~WebViewImpl() = default;

void WebViewImpl::setJavascriptInterfaceScheme(const std::string& scheme)
{
    if (_native)
        _native->setJavascriptInterfaceScheme(scheme);
}

void WebViewImpl::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                           const std::string& baseURL)
{
    if (_native)
        _native->loadData(data, mimeType, encoding, baseURL);
}

void WebViewImpl::loadHTMLString(const std::string& string, const std::string& baseURL)
{
    if (_native)
        _native->loadHTMLString(string, baseURL);
}

void WebViewImpl::loadURL(const std::string& url, bool cleanCachedData)
{
    if (_native)
        _native->loadUrl(url, cleanCachedData);
}

void WebViewImpl::loadFile(const std::string& fileName)
{
    if (!_native)
        return;
    // A refused name (the refusal says why) and one not found among the
    // resources go on as given: the platform view fails the load with it.
    if (!isSafeRelativeName(fileName)) {
        _native->refuseFile(fileName);
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    _native->loadFile(fullPath.empty() ? fileName : fullPath);
}

void WebViewImpl::stopLoading()
{
    if (_native)
        _native->stopLoading();
}

void WebViewImpl::reload()
{
    if (_native)
        _native->reload();
}

bool WebViewImpl::canGoBack()
{
    return _native && _native->canGoBack();
}

bool WebViewImpl::canGoForward()
{
    return _native && _native->canGoForward();
}

void WebViewImpl::goBack()
{
    if (_native)
        _native->goBack();
}

void WebViewImpl::goForward()
{
    if (_native)
        _native->goForward();
}

void WebViewImpl::evaluateJS(const std::string& js,
                             const std::function<void(WebView*, bool, const std::string&)>& callback)
{
    if (!_native)
        return;
    NativeWebView::ScriptResult onResult;
    if (callback) {
        // The native view drops results once it is gone, and it goes with this
        // implementation and its widget.
        WebView* webView = _webView;
        onResult = [webView, callback](bool ok, const std::string& text) { callback(webView, ok, text); };
    }
    _native->evaluateJS(js, onResult);
}

void WebViewImpl::touch(NativeWebView::TouchPhase phase, Touch* touch)
{
    if (!_native || !touch)
        return;
    // Widget space (y up) to page points (y down, from the top-left corner),
    // scaled to the frame the page is laid out in.
    const Size& size = _webView->getContentSize();
    if (!(size.width > 0.0f) || !(size.height > 0.0f))
        return;
    const Vec2 local = _webView->convertToNodeSpace(touch->getLocation());
    const Rect frame = _native->getFrame();
    const float x = local.x / size.width * frame.size.width;
    const float y = (size.height - local.y) / size.height * frame.size.height;
    _native->dispatchTouch(phase, touch->getID(), x, y);
}

void WebViewImpl::setScalesPageToFit(bool scalesPageToFit)
{
    if (_native)
        _native->setScalesPageToFit(scalesPageToFit);
}

void WebViewImpl::setBounces(bool bounce)
{
    if (_native)
        _native->setBounces(bounce);
}

void WebViewImpl::draw(Renderer*, const Mat4&, std::uint32_t flags)
{
    if (!_native || !(flags & 1u))
        return;
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view)
        return;
    float scale = view->getContentScaleFactor();
    if (!(scale > 0.0f))
        scale = 1.0f;
    const Rect pixels = e2d::ui::Helper::convertBoundingBoxToScreen(_webView);
    _native->setFrame(pixels.origin.x / scale, pixels.origin.y / scale, pixels.size.width / scale,
                      pixels.size.height / scale);
}

void WebViewImpl::setVisible(bool visible)
{
    if (_native)
        _native->setVisible(visible);
}

void WebViewImpl::setOpacityWebView(float opacity)
{
    if (_native)
        _native->setOpacityWebView(opacity);
}

float WebViewImpl::getOpacityWebView() const
{
    return _native ? _native->getOpacityWebView() : 0.0f;
}

void WebViewImpl::setBackgroundTransparent()
{
    if (_native)
        _native->setBackgroundTransparent();
}

} // namespace ui
} // namespace experimental
} // namespace e2d
