#include "platform/linux/WebViewLinux.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "platform/linux/NativeViewPainter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace e2d {

namespace {

// A request with cleanCachedData gives up after this long.
constexpr double kWebviewCleanRequestTimeout = 60.0;

bool webviewHasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The path of a "file:" URL, percent-escapes undone; empty when it holds a NUL.
std::string webviewPathOfFileURL(const std::string& url)
{
    std::string rest = url.substr(url.find(':') + 1);
    if (rest.compare(0, 2, "//") == 0) {
        // Only local files: "file:///path" or "file://localhost/path".
        std::size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost")
            return std::string();
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && StringUtils::hexDigitValue(rest[i + 1]) >= 0 &&
            StringUtils::hexDigitValue(rest[i + 2]) >= 0) {
            char c = static_cast<char>(StringUtils::hexDigitValue(rest[i + 1]) * 16 +
                                       StringUtils::hexDigitValue(rest[i + 2]));
            if (c == '\0')
                return std::string();
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

bool webviewIsReadableFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

} // namespace

std::unique_ptr<NativeWebView> NativeWebView::create()
{
    return std::make_unique<WebViewLinux>();
}

WebViewLinux::~WebViewLinux()
{
    shouldStartLoading = nullptr;
    didFinishLoading = nullptr;
    didFailLoading = nullptr;
    onJsCallback = nullptr;
    _jsScheme.clear();
}

std::string WebViewLinux::schemeOf(const std::string& url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::string();
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::string WebViewLinux::fileURLForPath(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url += static_cast<char>(c);
        else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

WebViewLinux::Outcome WebViewLinux::outcomeFor(const std::string& url)
{
    if (url.empty() || url.size() > kMaxURLLength || webviewHasControlCharacter(url))
        return Outcome::FAIL;
    const std::string scheme = schemeOf(url);
    if (scheme == "file")
        return webviewIsReadableFile(webviewPathOfFileURL(url)) ? Outcome::FINISH : Outcome::FAIL;
    if (scheme == "about" || scheme == "data")
        return Outcome::FINISH;
    // http, https and the rest need a network fetch this view cannot make.
    return Outcome::FAIL;
}

void WebViewLinux::setupWebView()
{
    // Made hidden: the widget shows it when it goes on stage.
    _created = true;
    addToView();
}

bool WebViewLinux::decide(const std::string& url)
{
    // Schemes compare without regard to case; a bridge scheme that is no
    // valid scheme matches nothing.
    const std::string bridge = schemeOf(_jsScheme + ":");
    if (!bridge.empty() && schemeOf(url) == bridge) {
        if (onJsCallback)
            onJsCallback(url);
        return false;
    }
    if (shouldStartLoading && !url.empty())
        return shouldStartLoading(url);
    return true;
}

void WebViewLinux::startLoad(const std::string& url, Outcome outcome, int historyIndex)
{
    _pending.push_back(PendingLoad{url, outcome, historyIndex});
}

void WebViewLinux::loadHTMLString(const std::string&, const std::string& baseURL)
{
    setupWebView();
    std::string folder = FileUtils::getInstance()->getDefaultResourceRootPath();
    if (!baseURL.empty()) {
        folder = joinSafeName(folder, baseURL);
        if (folder.empty()) {
            log("WebViewLinux: base URL '%s' refused; the page is not loaded", baseURL.c_str());
            startLoad(baseURL, Outcome::FAIL);
            return;
        }
    }
    // The page is the string itself: it "loads" at its base URL.
    startLoad(fileURLForPath(folder), Outcome::FINISH);
}

void WebViewLinux::loadData(const std::string& data, const std::string&, const std::string&, const std::string& baseURL)
{
    loadHTMLString(data, baseURL);
}

void WebViewLinux::loadUrl(const std::string& url, bool cleanCachedData)
{
    setupWebView();
    _lastIgnoredCache = cleanCachedData;
    _lastTimeout = cleanCachedData ? kWebviewCleanRequestTimeout : 0.0;
    if (url.size() > kMaxURLLength || webviewHasControlCharacter(url))
        log("WebViewLinux: URL of %zu bytes refused (too long or with control characters)", url.size());
    startLoad(url, outcomeFor(url));
}

void WebViewLinux::loadFile(const std::string& fullPath)
{
    setupWebView();
    if (fullPath.find('\0') != std::string::npos || fullPath.empty()) {
        log("WebViewLinux: no file to load");
        startLoad(fullPath, Outcome::FAIL);
        return;
    }
    const std::string url = fileURLForPath(fullPath);
    startLoad(url, webviewIsReadableFile(fullPath) ? Outcome::FINISH : Outcome::FAIL);
}

void WebViewLinux::navigateFromPage(const std::string& url)
{
    if (!_created)
        return;
    startLoad(url, outcomeFor(url));
}

void WebViewLinux::stopLoading()
{
    if (_created)
        _pending.clear();
}

void WebViewLinux::reload()
{
    if (!_created || _historyIndex < 0)
        return;
    const std::string& url = _history[static_cast<std::size_t>(_historyIndex)];
    startLoad(url, outcomeFor(url), _historyIndex);
}

bool WebViewLinux::canGoBack() const
{
    return _created && _historyIndex > 0;
}

bool WebViewLinux::canGoForward() const
{
    return _created && _historyIndex >= 0 && static_cast<std::size_t>(_historyIndex) + 1 < _history.size();
}

void WebViewLinux::goBack()
{
    if (!canGoBack())
        return;
    const std::string& url = _history[static_cast<std::size_t>(_historyIndex - 1)];
    startLoad(url, outcomeFor(url), _historyIndex - 1);
}

void WebViewLinux::goForward()
{
    if (!canGoForward())
        return;
    const std::string& url = _history[static_cast<std::size_t>(_historyIndex + 1)];
    startLoad(url, outcomeFor(url), _historyIndex + 1);
}

void WebViewLinux::evaluateJS(const std::string&)
{
    setupWebView();
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        log("WebViewLinux: no script engine for pages on this platform; scripts are not run");
    }
}

void WebViewLinux::setBounces(bool bounces)
{
    if (_created)
        _bounces = bounces;
}

void WebViewLinux::setOpacityWebView(float opacity)
{
    setupWebView();
    _alpha = opacity;
    _opaque = true;
}

float WebViewLinux::getOpacityWebView() const
{
    return _created ? _alpha : 0.0f;
}

void WebViewLinux::setBackgroundTransparent()
{
    setupWebView();
    _opaque = false;
    _transparentBackground = true;
}

void WebViewLinux::setVisible(bool visible)
{
    setupWebView();
    setHidden(!visible);
}

void WebViewLinux::setFrame(float x, float y, float width, float height)
{
    setupWebView();
    const Rect frame(x, y, width, height);
    if (!frame.equals(getOverlayFrame()))
        setOverlayFrame(frame);
}

std::string WebViewLinux::getCurrentURL() const
{
    return _historyIndex >= 0 ? _history[static_cast<std::size_t>(_historyIndex)] : std::string();
}

void WebViewLinux::tick()
{
    // Reports may start new loads; those wait for the next tick.
    std::vector<PendingLoad> due;
    due.swap(_pending);
    for (const PendingLoad& load : due) {
        if (!decide(load.url))
            continue;
        if (load.outcome == Outcome::FAIL) {
            if (didFailLoading)
                didFailLoading(load.url);
            continue;
        }
        if (load.historyIndex >= 0 && static_cast<std::size_t>(load.historyIndex) < _history.size()) {
            _historyIndex = load.historyIndex;
        } else {
            _history.resize(static_cast<std::size_t>(_historyIndex + 1));
            _history.push_back(load.url);
            _historyIndex = static_cast<int>(_history.size()) - 1;
        }
        if (didFinishLoading)
            didFinishLoading(getCurrentURL());
    }
}

void WebViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    if (_transparentBackground)
        return;
    float alpha = _alpha < 0.0f ? 0.0f : (_alpha > 1.0f ? 1.0f : _alpha);
    painter.fillRect(frameInPixels(view), Color4B(255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f + 0.5f)));
}

} // namespace e2d
