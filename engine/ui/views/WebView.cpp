/*
 * Puts a scene-graph widget in front of a WebViewImpl, which does the page work. The widget owns
 * the impl from constructor to destructor, so the forwarding methods use it without a null check.
 * What is decided here is when the platform view is shown and which touches reach the page; the
 * program's callbacks are also stored here rather than in the impl.
 */
#include "ui/views/WebView.h"

#include "ui/views/WebViewImpl.h"

#include "base/RefMaking.h"
#include "base/events/Touch.h"

namespace e2d {
namespace experimental {
namespace ui {

// The impl receives this before init has run, so its constructor cannot count on an initialised
// widget.
WebView::WebView() : _impl(new WebViewImpl(this)) {}

WebView::~WebView()
{
    // Deleted in the body, while the callback members and the Widget base still exist, so the
    // impl's teardown does not meet a widget without them.
    delete _impl;
    _impl = nullptr;
}

WebView* WebView::create()
{
    return initAutoreleased(new WebView());
}

bool WebView::init()
{
    if (!Widget::init())
        return false;
    setTouchEnabled(true);
    return true;
}

bool WebView::handleTouchBegan(Touch* touch, Event* event)
{
    const bool taken = Widget::handleTouchBegan(touch, event);
    // A touch the widget turns down is never begun on the page.
    if (taken)
        _impl->touch(NativeWebView::TouchPhase::BEGAN, touch);
    return taken;
}

void WebView::handleTouchMoved(Touch* touch, Event* event)
{
    Widget::handleTouchMoved(touch, event);
    _impl->touch(NativeWebView::TouchPhase::MOVED, touch);
}

void WebView::handleTouchEnded(Touch* touch, Event* event)
{
    // The page hears the finger lift before callbacks may close the view.
    _impl->touch(NativeWebView::TouchPhase::ENDED, touch);
    Widget::handleTouchEnded(touch, event);
}

void WebView::handleTouchCancelled(Touch* touch, Event* event)
{
    _impl->touch(NativeWebView::TouchPhase::CANCELLED, touch);
    Widget::handleTouchCancelled(touch, event);
}

void WebView::setVisible(bool visible)
{
    Widget::setVisible(visible);
    // Shown only on stage; onEnter shows a visible one.
    if (!visible || isRunning())
        _impl->setVisible(visible);
}

void WebView::onEnter()
{
    Widget::onEnter();
    // Makes up for a setVisible(true) that came before the widget was running and was held back.
    if (isVisible())
        _impl->setVisible(true);
}

void WebView::onExit()
{
    Widget::onExit();
    // The platform view lies outside the scene graph and has to be hidden explicitly. The widget's
    // visible flag keeps its value, so entering again brings the page back.
    _impl->setVisible(false);
}

void WebView::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    // Called on each draw with the flags passed along, so any skipping of unchanged frames is left
    // to the impl.
    _impl->draw(renderer, transform, flags);
}

void WebView::setOpacityWebView(float opacity)
{
    _impl->setOpacityWebView(opacity);
}

float WebView::getOpacityWebView() const
{
    return _impl->getOpacityWebView();
}

void WebView::setBackgroundTransparent()
{
    _impl->setBackgroundTransparent();
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _impl->setJavascriptInterfaceScheme(scheme);
}

void WebView::loadHTMLString(const std::string& string, const std::string& baseURL)
{
    _impl->loadHTMLString(string, baseURL);
}

void WebView::loadURL(const std::string& url)
{
    // The short form leaves cached data usable.
    loadURL(url, false);
}

void WebView::loadURL(const std::string& url, bool cleanCachedData)
{
    _impl->loadURL(url, cleanCachedData);
}

void WebView::loadFile(const std::string& fileName)
{
    _impl->loadFile(fileName);
}

void WebView::stopLoading()
{
    _impl->stopLoading();
}

void WebView::reload()
{
    _impl->reload();
}

bool WebView::canGoBack()
{
    return _impl->canGoBack();
}

bool WebView::canGoForward()
{
    return _impl->canGoForward();
}

void WebView::goBack()
{
    _impl->goBack();
}

void WebView::goForward()
{
    _impl->goForward();
}

void WebView::evaluateJS(const std::string& js)
{
    _impl->evaluateJS(js, nullptr);
}

void WebView::evaluateJS(const std::string& js, const ccWebViewEvaluateCallback& callback)
{
    _impl->evaluateJS(js, callback);
}

void WebView::setScalesPageToFit(bool scalesPageToFit)
{
    _impl->setScalesPageToFit(scalesPageToFit);
}

void WebView::setBounces(bool bounce)
{
    _impl->setBounces(bounce);
}

e2d::ui::Widget* WebView::createCloneInstance()
{
    return WebView::create();
}

void WebView::copyClassProperties(e2d::ui::Widget* model)
{
    // The callbacks only: the clone keeps its own platform view.
    auto* other = dynamic_cast<WebView*>(model);
    if (!other)
        return;
    // Each std::function is copied, so listeners set on the model later do not reach the clone.
    _onShouldStartLoading = other->_onShouldStartLoading;
    _onDidFinishLoading = other->_onDidFinishLoading;
    _onDidFailLoading = other->_onDidFailLoading;
    _onJSCallback = other->_onJSCallback;
}

} // namespace ui
} // namespace experimental
} // namespace e2d
