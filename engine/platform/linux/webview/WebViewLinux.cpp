#include "platform/linux/webview/WebViewLinux.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/SafeName.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/NativeViewPainter.h"
#include "platform/linux/webview-guard/FileReach.h"
#include "platform/linux/webview/WebHostChannel.h"
#include "platform/linux/webview/WebHostProcess.h"
#include "platform/linux/webview/WebNavigationRules.h"

#include <EGL/egl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

using Clock = std::chrono::steady_clock;

// Text from a page (its URLs) as a log line may hold it: control bytes
// escaped, cut past a sane length.
std::string pageText(const std::string& text)
{
    return StringUtils::forLog(text, 512);
}

// The host's reports read in one frame: at most this many messages, bytes
// and this much time, so a busy host never stalls a frame (a script's
// answer at its bound comes over a few frames, the memory it fills touched
// a MiB a frame).
constexpr int kMessagesPerTick = 256;
constexpr std::size_t kBytesPerTick = std::size_t(1) << 20;
constexpr auto kTickBudget = std::chrono::milliseconds(4);
// A host whose end of the socket closed is reaped within this long, so
// how it ended can be told.
constexpr auto kClosedGrace = std::chrono::seconds(1);
// How often the host is asked for a sign of life and its size looked at.
constexpr auto kPingEvery = std::chrono::seconds(1);
constexpr auto kMemoryEvery = std::chrono::milliseconds(100);
// A host's log lines: a burst of this many, then this many a second, for
// each view; more are dropped (counted in one line).
constexpr double kLogBurst = 256;
constexpr double kLogsPerSecond = 64;
// The memory setting and its bounds.
constexpr const char* kMemorySetting = "E2D_WEBVIEW_MEMORY_MB";
constexpr unsigned kMaxMemoryMB = 65536;

// The application's resource folder: this port's resource root.
std::string resourceRoot(FileUtils& files)
{
    const auto* linuxFiles = dynamic_cast<const FileUtilsLinux*>(&files);
    return linuxFiles ? linuxFiles->resourceRoot() : files.getDefaultResourceRootPath();
}

// A time-out tests may change: any value but a positive, finite one puts
// its default back. Made before any code runs (constant-initialised).
class WebViewTimeout {
public:
    constexpr explicit WebViewTimeout(double fallback) : _fallback(fallback), _seconds(fallback) {}
    void set(double seconds) { _seconds = seconds > 0.0 && std::isfinite(seconds) ? seconds : _fallback; }
    double seconds() const { return _seconds; }

private:
    double _fallback;
    double _seconds;
};

WebViewTimeout s_scriptTimeout(WebViewLinux::kDefaultScriptTimeoutSeconds);
WebViewTimeout s_cleanRequestTimeout(WebViewLinux::kDefaultCleanRequestSeconds);
WebViewTimeout s_hostStartTimeout(WebViewLinux::kDefaultHostStartSeconds);
WebViewTimeout s_hostAnswerTimeout(WebViewLinux::kDefaultHostAnswerSeconds);
WebHostBudgetClock s_budgetClock = WebHostBudgetClock::Steady;

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

bool hasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A line the host wrote is logged as it is when it holds nothing a log line
// may not (the host escapes the page's text in it); any other is escaped.
std::string hostLine(const std::string& line)
{
    std::u32string characters;
    bool plain = !hasControlCharacter(line) && StringUtils::UTF8ToUTF32(line, characters);
    for (char32_t c : characters)
        plain = plain && !(c >= 0x80 && c <= 0x9F);
    return plain ? line : StringUtils::forLog(line, WebHostProtocol::kMaxLogBytes);
}

// A string page's base as a URL names it: the scheme is read past leading
// spaces and control bytes, as a URL parser reads it.
bool baseIsURL(const std::string& base)
{
    std::size_t first = 0;
    while (first < base.size() && static_cast<unsigned char>(base[first]) <= 0x20)
        ++first;
    return !webviewSchemeOf(base.substr(first)).empty();
}

// A base folder without its "." segments ("sub/./dir/" is "sub/dir/", "./"
// the resource root): the engine drops them from the base's URL, where the
// host would find the page at neither name.
std::string withoutDotSegments(const std::string& base)
{
    std::string plain;
    std::size_t start = 0;
    while (start <= base.size()) {
        std::size_t end = base.find('/', start);
        const bool last = end == std::string::npos;
        if (last)
            end = base.size();
        if (base.compare(start, end - start, ".") != 0) {
            plain.append(base, start, end - start);
            if (!last)
                plain += '/';
        }
        start = end + 1;
    }
    return plain;
}

// A flag of the host's message (0 or 1); any other value sets `why`.
bool flagOf(const WebHostMessage& message, std::uint64_t value, std::string& why)
{
    if (value > 1)
        why = std::string("sent a ") + WebHostProtocol::nameOf(message.kind) + " message with a flag of " +
              std::to_string(value);
    return value == 1;
}

} // namespace

bool WebViewLinux::isEngineAvailable()
{
    static const bool s_available = [] {
        const std::string program = hostProgram();
        std::string why;
        if (!WebHostProcess::check(program, kDefaultHostStartSeconds, why)) {
            log("WebViewLinux: %s; pages do not load", why.c_str());
            return false;
        }
        return true;
    }();
    return s_available;
}

std::unique_ptr<NativeWebView> NativeWebView::create()
{
    return std::make_unique<WebViewLinux>();
}

WebViewLinux::~WebViewLinux()
{
    dropHost();
    // No count of dropped lines goes with the view.
    logDroppedHostLines(true);
    shouldStartLoading = nullptr;
    didFinishLoading = nullptr;
    didFailLoading = nullptr;
    onJsCallback = nullptr;
    _jsScheme.clear();
    if (_texture && eglGetCurrentContext() != EGL_NO_CONTEXT)
        glc::deleteTextures(1, &_texture);
    _texture = 0;
}

std::string WebViewLinux::schemeOf(const std::string& url)
{
    return webviewSchemeOf(url);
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

WebViewLinux::Decision WebViewLinux::decideNavigation(const std::string& url, const std::string& jsScheme,
                                                      const ShouldStartLoading& ask)
{
    if (url.size() > kMaxURLLength)
        return Decision::REFUSE;
    if (webviewIsBridgeCall(url, jsScheme))
        return Decision::BRIDGE;
    if (ask && !url.empty())
        return ask(url) ? Decision::LOAD : Decision::REFUSE;
    return Decision::LOAD;
}

void WebViewLinux::setScriptTimeout(double seconds)
{
    s_scriptTimeout.set(seconds);
}

void WebViewLinux::setCleanRequestTimeout(double seconds)
{
    s_cleanRequestTimeout.set(seconds);
}

void WebViewLinux::setHostTimeouts(double startSeconds, double answerSeconds)
{
    s_hostStartTimeout.set(startSeconds);
    s_hostAnswerTimeout.set(answerSeconds);
}

void WebViewLinux::setBudgetClock(WebHostBudgetClock clock)
{
    s_budgetClock = clock;
}

void WebViewLinux::setHostProgram(const std::string& path)
{
    WebHostProcess::setProgramPath(path);
}

std::string WebViewLinux::hostProgram()
{
    return WebHostProcess::programPath();
}

unsigned WebViewLinux::memoryLimitMB()
{
    const char* text = std::getenv(kMemorySetting);
    if (!text || !*text)
        return kDefaultMemoryLimitMB;
    // Digits only (no sign, no spaces), and few enough that they cannot
    // overflow before the bounds are checked.
    unsigned long value = 0;
    std::size_t digits = 0;
    for (; text[digits] != '\0'; ++digits) {
        if (text[digits] < '0' || text[digits] > '9' || digits >= 6) {
            value = 0;
            break;
        }
        value = value * 10 + static_cast<unsigned long>(text[digits] - '0');
    }
    if (value < kMinMemoryLimitMB || value > kMaxMemoryMB) {
        log("WebViewLinux: %s='%s' is not a whole number of MB from %u to %u; %u is used", kMemorySetting,
            StringUtils::forLog(text).c_str(), kMinMemoryLimitMB, kMaxMemoryMB, kDefaultMemoryLimitMB);
        return kDefaultMemoryLimitMB;
    }
    return static_cast<unsigned>(value);
}

std::vector<std::string> WebViewLinux::resourceFolders()
{
    std::vector<std::string> folders;
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return folders;
    // Relative search paths lie below this port's resource root, which is
    // one itself.
    const std::string base = resourceRoot(*files);
    std::vector<std::string> roots = {base};
    for (const std::string& entry : files->getSearchPaths())
        roots.push_back(!entry.empty() && entry.front() == '/' ? entry : base + entry);
    for (const std::string& root : roots) {
        char* rootResolved = root.empty() ? nullptr : ::realpath(root.c_str(), nullptr);
        if (!rootResolved)
            continue;
        folders.emplace_back(rootResolved);
        std::free(rootResolved);
    }
    return folders;
}

bool WebViewLinux::isInsideResources(const std::string& path)
{
    return webviewPathInside(path.c_str(), resourceFolders());
}

bool WebViewLinux::isReachable(const std::string& url, std::string& why)
{
    // Only file URLs need the folders, which cost a look at the disk each.
    if (!webviewIsFileURL(url) || webviewFileReachable(url, resourceFolders()))
        return true;
    why = "files are reached only inside the resource search paths, and no folder is shown";
    return false;
}

int WebViewLinux::hostPid() const
{
    return _host ? static_cast<int>(_host->pid()) : 0;
}

bool WebViewLinux::setupWebView(bool again)
{
    if (_channel)
        return true;
    if ((_made || _startFailed) && !again)
        return false;
    return startHost();
}

bool WebViewLinux::startHost()
{
    if (!launchHost())
        return false;
    forgetLastHost();
    // Made hidden: the widget shows it when it goes on stage.
    addToView();
    greetHost();
    return _channel != nullptr;
}

bool WebViewLinux::launchHost()
{
    const std::string program = hostProgram();
    auto process = std::make_unique<WebHostProcess>();
    int socket = -1;
    std::string why;
    if (!process->start(program, socket, why)) {
        // Said once for each reason, however often the view tries again.
        const std::string failure = "the web view's host '" + StringUtils::forLog(program) + "' cannot start: " + why;
        if (failure != _startFailure)
            log("WebViewLinux: %s; pages do not load", failure.c_str());
        _startFailure = failure;
        _startFailed = true;
        return false;
    }
    _startFailure.clear();
    _host = std::move(process);
    _channel = std::make_unique<WebHostChannel>(socket);
    _made = true;
    _startFailed = false;
    return true;
}

void WebViewLinux::forgetLastHost()
{
    _hostClosed = false;
    _helloHeard = false;
    _pingOut = false;
    _hostStarted = Clock::now();
    _pingSent = _hostStarted;
    _memoryLooked = _hostStarted;
    _memoryLimitMB = memoryLimitMB();
    _pageAsked = false;
    _currentURL.clear();
    _canGoBack = false;
    _canGoForward = false;
    _navigationsAsked = 0;
    _pictures.clear();
    _uploadedSequence = 0;
    _pageWidth = 0;
    _pageHeight = 0;
}

void WebViewLinux::greetHost()
{
    WebHostMessage start;
    start.kind = WebHostKind::Start;
    start.u[0] = _memoryLimitMB;
    start.u[1] = static_cast<std::uint64_t>(s_budgetClock);
    send(start);
    sendSettings(true);
    setJavascriptInterfaceScheme(_jsScheme);
    sendResourceFolders(true);
    applySize();
    WebHostMessage visible;
    visible.kind = WebHostKind::Visible;
    visible.u[0] = isHidden() ? 0 : 1;
    send(visible);
    if (_transparentBackground) {
        WebHostMessage background;
        background.kind = WebHostKind::Background;
        background.u[0] = 1;
        send(background);
    }
}

void WebViewLinux::dropHost()
{
    if (_channel) {
        // Asked to go; the socket's end says the same to a host that does
        // not read this.
        sendSimple(WebHostKind::Quit);
        _channel.reset();
    }
    if (_host) {
        _host->end(false);
        _host.reset();
    }
    _helloHeard = false;
    _pingOut = false;
}

void WebViewLinux::endHost(const std::string& why)
{
    if (!_channel && !_host)
        return;
    const std::string url = !_currentURL.empty() ? _currentURL : _askedURL;
    const bool pageAsked = _pageAsked;
    if (pageAsked)
        log("WebViewLinux: the page '%s' failed: the web view's host %s; the next load starts another",
            pageText(url).c_str(), why.c_str());
    else
        log("WebViewLinux: the web view's host %s; the next load starts another", why.c_str());
    _channel.reset();
    if (_host) {
        _host->end(true);
        _host.reset();
    }
    _helloHeard = false;
    _hostClosed = false;
    _pingOut = false;
    _pictures.clear();
    _currentURL.clear();
    _canGoBack = false;
    _canGoForward = false;
    _pageAsked = false;
    std::map<std::uint64_t, PendingScript> scripts;
    scripts.swap(_scripts);
    const std::string answer = "the web view's host " + why;
    for (auto& pending : scripts)
        if (pending.second.onResult)
            later([onResult = pending.second.onResult, answer] { onResult(false, answer); });
    if (pageAsked)
        failSoon(url);
}

bool WebViewLinux::send(const WebHostMessage& message, const std::vector<int>& files)
{
    if (!_channel)
        return false;
    if (_channel->send(message, files))
        return true;
    endHost("did not read what it was sent (" + std::to_string(_channel->queuedBytes()) + " bytes waiting in " +
            std::to_string(_channel->waitingMemory() >> 20) + " MiB of the game's memory)");
    return false;
}

void WebViewLinux::sendSimple(WebHostKind kind)
{
    WebHostMessage message;
    message.kind = kind;
    send(message);
}

void WebViewLinux::later(std::function<void()> then)
{
    addToView();
    _later.push_back(std::move(then));
}

void WebViewLinux::failSoon(const std::string& url)
{
    later([this, url] {
        const UrlCallback failed = didFailLoading;
        if (failed)
            failed(url);
    });
}

void WebViewLinux::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _jsScheme = scheme;
    WebHostMessage message;
    message.kind = WebHostKind::Scheme;
    // A scheme past the URL bound matches no URL the host decides on.
    message.s[0] = scheme.size() <= kMaxURLLength ? scheme : std::string();
    send(message);
}

void WebViewLinux::sendResourceFolders(bool always)
{
    if (!_channel)
        return;
    std::vector<std::string> folders = resourceFolders();
    if (!always && folders == _sentFolders)
        return;
    _sentFolders = folders;
    WebHostMessage message;
    message.kind = WebHostKind::Folders;
    for (const std::string& folder : folders)
        if (folder.size() <= WebHostProtocol::kMaxPathBytes && message.list.size() < WebHostProtocol::kMaxFolders)
            message.list.push_back(folder);
    send(message);
}

void WebViewLinux::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    loadData(html, "text/html", "UTF-8", baseURL);
}

void WebViewLinux::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                            const std::string& baseURL)
{
    std::string folder = resourceRoot(*FileUtils::getInstance());
    if (!baseURL.empty()) {
        // The base names a folder below the resources. A URL names none:
        // joined to the folder it would make a path no one meant, and the
        // page's relative names would lead nowhere.
        const char* why =
            baseIsURL(baseURL) ? "it is a URL, not a folder below the resources" : unsafeNameReason(baseURL);
        const std::string plain = withoutDotSegments(baseURL);
        if (!why && !plain.empty())
            folder = joinSafeName(folder, plain);
        // What is at the base, a link's target included, must lie inside
        // the resources, as every other file a page reaches.
        struct stat entry {};
        if (!why && ::lstat(folder.c_str(), &entry) == 0 && !isInsideResources(folder))
            why = "it leads outside the resource search paths";
        if (why) {
            log("WebViewLinux: base URL '%s' refused: %s; the page is not loaded", StringUtils::forLog(baseURL).c_str(),
                why);
            setupWebView(true);
            failSoon(baseURL);
            return;
        }
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string base = fileURLForPath(folder);
    if (!setupWebView(true)) {
        failSoon(base);
        return;
    }
    if (data.size() > WebHostProtocol::kMaxPageBytes || mimeType.size() > WebHostProtocol::kMaxNameBytes ||
        encoding.size() > WebHostProtocol::kMaxNameBytes || base.size() > WebHostProtocol::kMaxBaseURLBytes) {
        log("WebViewLinux: a page of %zu bytes (type '%s', encoding '%s') is not loaded: at most %zu bytes and "
            "names of %zu",
            data.size(), StringUtils::forLog(mimeType).c_str(), StringUtils::forLog(encoding).c_str(),
            WebHostProtocol::kMaxPageBytes, WebHostProtocol::kMaxNameBytes);
        failSoon(base);
        return;
    }
    // The guard lets the page's own request for its base through once for
    // each time it is told.
    sendResourceFolders();
    WebHostMessage message;
    message.kind = WebHostKind::LoadData;
    message.s = {data, mimeType, encoding, base};
    _askedURL = base;
    _pageAsked = true;
    send(message);
}

void WebViewLinux::startLoadURL(const std::string& url, bool cleanCachedData)
{
    if (url.empty() || url.size() > kMaxURLLength || hasControlCharacter(url)) {
        log("WebViewLinux: URL of %zu bytes refused (empty, too long or with control characters)", url.size());
        failSoon(url);
        return;
    }
    std::string why;
    if (!isReachable(url, why)) {
        log("WebViewLinux: '%s' is not loaded: %s", pageText(url).c_str(), why.c_str());
        failSoon(url);
        return;
    }
    sendResourceFolders();
    // A load asked for right after a time-out changed is given the new one.
    sendSettings(false);
    WebHostMessage message;
    message.kind = WebHostKind::LoadURL;
    message.s[0] = url;
    message.u[0] = cleanCachedData ? 1 : 0;
    _askedURL = url;
    _pageAsked = true;
    send(message);
}

void WebViewLinux::loadUrl(const std::string& url, bool cleanCachedData)
{
    if (!setupWebView(true)) {
        failSoon(url);
        return;
    }
    startLoadURL(url, cleanCachedData);
}

void WebViewLinux::loadFile(const std::string& fullPath)
{
    if (!setupWebView(true)) {
        failSoon(fileURLForPath(fullPath));
        return;
    }
    // A name that is no full path was not found among the resources; a path
    // outside them is refused. Either fails with the name as given.
    std::string why;
    if (fullPath.empty() || fullPath.front() != '/' || fullPath.find('\0') != std::string::npos)
        why = "no such file among the resources";
    else if (!isInsideResources(fullPath))
        why = "outside the resources (or not there)";
    if (!why.empty()) {
        log("WebViewLinux: file '%s' is not loaded: %s", pageText(fullPath).c_str(), why.c_str());
        failSoon(fullPath);
        return;
    }
    startLoadURL(fileURLForPath(fullPath), false);
}

void WebViewLinux::refuseFile(const std::string& name)
{
    setupWebView();
    failSoon(name);
}

void WebViewLinux::stopLoading()
{
    sendSimple(WebHostKind::Stop);
}

void WebViewLinux::reload()
{
    if (!_channel)
        return;
    sendResourceFolders();
    sendSimple(WebHostKind::Reload);
}

bool WebViewLinux::canGoBack() const
{
    return _channel && _canGoBack;
}

bool WebViewLinux::canGoForward() const
{
    return _channel && _canGoForward;
}

void WebViewLinux::goBack()
{
    sendSimple(WebHostKind::Back);
}

void WebViewLinux::goForward()
{
    sendSimple(WebHostKind::Forward);
}

void WebViewLinux::evaluateJS(const std::string& script, ScriptResult onResult)
{
    // A view whose host ended runs scripts again once a load started another.
    if (!setupWebView()) {
        if (onResult)
            later([onResult] { onResult(false, "no browser engine: the web view's host cannot start"); });
        return;
    }
    if (script.size() > WebHostProtocol::kMaxScriptBytes) {
        log("WebViewLinux: a script of %zu bytes is not run (at most %zu)", script.size(),
            WebHostProtocol::kMaxScriptBytes);
        if (onResult)
            later([onResult] { onResult(false, "a script past its bound"); });
        return;
    }
    const std::uint64_t id = _nextScript++;
    // The host answers within the script's time, and the time its page's
    // web process may take to start; past that and its own answer time it
    // is taken for one that does not answer.
    _scripts[id] =
        PendingScript{std::move(onResult), Clock::now() + seconds(s_scriptTimeout.seconds() + kDefaultHostStartSeconds +
                                                                  2 * s_hostAnswerTimeout.seconds())};
    WebHostMessage message;
    message.kind = WebHostKind::Script;
    message.u[0] = id;
    message.f[0] = s_scriptTimeout.seconds();
    message.s[0] = script;
    send(message);
}

void WebViewLinux::setBounces(bool bounces)
{
    if (_made)
        _bounces = bounces;
}

void WebViewLinux::setOpacityWebView(float opacity)
{
    setupWebView();
    _alpha = opacity;
    _opaque = true;
    _transparentBackground = false;
    WebHostMessage message;
    message.kind = WebHostKind::Background;
    message.u[0] = 0;
    send(message);
}

float WebViewLinux::getOpacityWebView() const
{
    return _made ? _alpha : 0.0f;
}

void WebViewLinux::setBackgroundTransparent()
{
    _opaque = false;
    _transparentBackground = true;
    if (!setupWebView())
        return;
    WebHostMessage message;
    message.kind = WebHostKind::Background;
    message.u[0] = 1;
    send(message);
}

void WebViewLinux::setVisible(bool visible)
{
    setupWebView();
    setHidden(!visible);
    WebHostMessage message;
    message.kind = WebHostKind::Visible;
    message.u[0] = visible ? 1 : 0;
    send(message);
}

void WebViewLinux::setFrame(float x, float y, float width, float height)
{
    setupWebView();
    const Rect frame(x, y, width, height);
    if (frame.equals(getOverlayFrame()))
        return;
    setOverlayFrame(frame);
    applySize();
}

void WebViewLinux::applySize()
{
    if (!_channel)
        return;
    const Rect& frame = getOverlayFrame();
    const int width = std::clamp(static_cast<int>(std::lround(frame.size.width)), 1, kMaxFrameSide);
    const int height = std::clamp(static_cast<int>(std::lround(frame.size.height)), 1, kMaxFrameSide);
    const int pixelWidth = std::clamp(static_cast<int>(std::ceil(width * _pageScale)), 1, kMaxFrameSide);
    const int pixelHeight = std::clamp(static_cast<int>(std::ceil(height * _pageScale)), 1, kMaxFrameSide);
    // One generation of buffers waits for the host at a time: a host slow
    // to read while the view is resized keeps no files of the ones between.
    _buffersOwed = _channel->filesWaiting();
    if (!_buffersOwed && (pixelWidth != _pictures.width() || pixelHeight != _pictures.height())) {
        std::string why;
        if (!_pictures.make(pixelWidth, pixelHeight, why)) {
            log("WebViewLinux: the page's pictures have no buffers (%s); it shows what it showed", why.c_str());
        } else {
            WebHostMessage buffers;
            buffers.kind = WebHostKind::Buffers;
            buffers.u[0] = _pictures.generation();
            buffers.u[1] = _pictures.files().size();
            buffers.u[2] = static_cast<std::uint64_t>(pixelWidth);
            buffers.u[3] = static_cast<std::uint64_t>(pixelHeight);
            if (!send(buffers, _pictures.files()))
                return;
        }
    }
    if (width != _pageWidth || height != _pageHeight) {
        _pageWidth = width;
        _pageHeight = height;
        WebHostMessage size;
        size.kind = WebHostKind::Size;
        size.u[0] = static_cast<std::uint64_t>(width);
        size.u[1] = static_cast<std::uint64_t>(height);
        size.f[0] = _pageScale;
        send(size);
    }
}

void WebViewLinux::dispatchTouch(TouchPhase phase, int id, float x, float y)
{
    if (!_channel || id < 0)
        return;
    WebHostMessage touch;
    touch.kind = WebHostKind::Touch;
    touch.u[0] = phase == TouchPhase::BEGAN ? 0 : phase == TouchPhase::MOVED ? 1 : phase == TouchPhase::ENDED ? 2 : 3;
    touch.u[1] = static_cast<std::uint64_t>(id);
    touch.f[0] = x;
    touch.f[1] = y;
    send(touch);
}

void WebViewLinux::queueBridgeCall(const std::string& url)
{
    if (_bridgeCalls.size() >= kMaxWaitingBridgeCalls) {
        ++_droppedBridgeCalls;
        return;
    }
    _bridgeCalls.push_back(url);
    _mostWaitingBridgeCalls = std::max(_mostWaitingBridgeCalls, _bridgeCalls.size());
}

bool WebViewLinux::handle(const WebHostMessage& message, std::string& why)
{
    if (!_helloHeard && message.kind != WebHostKind::Hello) {
        why = std::string("sent a ") + WebHostProtocol::nameOf(message.kind) + " message before its Hello";
        return false;
    }
    switch (message.kind) {
    case WebHostKind::Hello:
        return handleHello(message, why);
    case WebHostKind::Pong:
        handlePong(message);
        return true;
    case WebHostKind::Log:
        // Logged as it was read.
        return true;
    case WebHostKind::State:
        return handleState(message, why);
    case WebHostKind::Finished:
    case WebHostKind::Failed:
        handleLoadReport(message);
        return true;
    case WebHostKind::Bridge:
        queueBridgeCall(message.s[0]);
        return true;
    case WebHostKind::Ask:
        handleAsk(message);
        return true;
    case WebHostKind::Result:
        return handleResult(message, why);
    case WebHostKind::Picture:
        return handlePicture(message, why);
    default:
        why = std::string("sent a ") + WebHostProtocol::nameOf(message.kind) + " message";
        return false;
    }
}

bool WebViewLinux::handleHello(const WebHostMessage& message, std::string& why)
{
    if (_helloHeard) {
        why = "said Hello twice";
        return false;
    }
    _helloHeard = true;
    if (message.u[0] != 1) {
        why = "could not start the browser engine (" + StringUtils::forLog(message.s[0]) + ")";
        return false;
    }
    return true;
}

void WebViewLinux::handlePong(const WebHostMessage& message)
{
    if (message.u[0] == _pingSequence)
        _pingOut = false;
    _navigationsAsked = static_cast<std::size_t>(message.u[1]);
}

bool WebViewLinux::handleState(const WebHostMessage& message, std::string& why)
{
    _currentURL = message.s[0];
    _canGoBack = flagOf(message, message.u[0], why);
    _canGoForward = flagOf(message, message.u[1], why);
    return why.empty();
}

void WebViewLinux::handleLoadReport(const WebHostMessage& message)
{
    const UrlCallback report = message.kind == WebHostKind::Finished ? didFinishLoading : didFailLoading;
    if (report)
        report(message.s[0]);
}

void WebViewLinux::handleAsk(const WebHostMessage& message)
{
    const std::weak_ptr<WebViewLinux*> self = _self;
    // The callback may close the view; the callable is kept for the call.
    const ShouldStartLoading ask = shouldStartLoading;
    const bool allowed = decideNavigation(message.s[0], std::string(), ask) == Decision::LOAD;
    if (self.expired())
        return;
    WebHostMessage answer;
    answer.kind = WebHostKind::Answer;
    answer.u[0] = message.u[0];
    answer.u[1] = allowed ? 1 : 0;
    send(answer);
}

bool WebViewLinux::handleResult(const WebHostMessage& message, std::string& why)
{
    const auto found = _scripts.find(message.u[0]);
    if (found == _scripts.end()) {
        why = "answered script " + std::to_string(message.u[0]) + ", which it was never sent";
        return false;
    }
    const bool ok = flagOf(message, message.u[1], why);
    if (!why.empty())
        return false;
    // Its bytes were bounded before they were read; the page's process
    // weighed its characters.
    const ScriptResult onResult = std::move(found->second.onResult);
    _scripts.erase(found);
    if (onResult)
        onResult(ok, message.s[0]);
    return true;
}

bool WebViewLinux::handlePicture(const WebHostMessage& message, std::string& why)
{
    std::vector<WebPictureRing::Release> releases;
    if (!_pictures.accept(message.u[0], message.u[1], message.u[2], message.u[3], message.u[4], releases, why)) {
        why = "sent " + why;
        return false;
    }
    for (const WebPictureRing::Release& release : releases) {
        WebHostMessage back;
        back.kind = WebHostKind::Release;
        back.u[0] = release.generation;
        back.u[1] = release.index;
        send(back);
    }
    const WebPictureRing::Picture newest = _pictures.newest();
    _pictureWidth = newest.width;
    _pictureHeight = newest.height;
    ++_framesReceived;
    return true;
}

bool WebViewLinux::watchHost()
{
    const auto now = Clock::now();
    // A host still starting is asked nothing until it has said hello.
    if (!_helloHeard) {
        const std::string why = hostUnstarted(now);
        if (!why.empty())
            endHost(why);
        return why.empty();
    }
    std::string why = hostUnanswering(now);
    if (why.empty())
        why = hostPastMemory(now);
    if (why.empty())
        why = hostOverdueScript(now);
    if (!why.empty()) {
        endHost(why);
        return false;
    }
    return pingHost(now) && sendSettings(false);
}

std::string WebViewLinux::hostUnstarted(Clock::time_point now) const
{
    if (now - _hostStarted <= seconds(s_hostStartTimeout.seconds()))
        return std::string();
    char why[160];
    std::snprintf(why, sizeof(why), "gave no sign of life within %.1f s of its start", s_hostStartTimeout.seconds());
    return why;
}

std::string WebViewLinux::hostUnanswering(Clock::time_point now) const
{
    const double answer = s_hostAnswerTimeout.seconds();
    char why[160];
    if (_pingOut && now - _pingSent > seconds(answer)) {
        std::snprintf(why, sizeof(why), "gave no answer within %.1f s", answer);
        return why;
    }
    if (_channel->queuedBytes() > 0 && now - _channel->lastWritten() > seconds(answer)) {
        std::snprintf(why, sizeof(why), "read nothing of what it was sent within %.1f s", answer);
        return why;
    }
    return std::string();
}

std::string WebViewLinux::hostPastMemory(Clock::time_point now)
{
    if (now - _memoryLooked < kMemoryEvery)
        return std::string();
    _memoryLooked = now;
    const std::size_t resident = _host ? _host->residentBytes() : 0;
    if (resident <= (std::size_t(_memoryLimitMB) << 20))
        return std::string();
    char why[160];
    std::snprintf(why, sizeof(why), "passed the memory limit of %u MB (%s) with %zu MB", _memoryLimitMB, kMemorySetting,
                  resident >> 20);
    return why;
}

std::string WebViewLinux::hostOverdueScript(Clock::time_point now) const
{
    for (const auto& pending : _scripts)
        if (now > pending.second.deadline)
            return "gave no answer to a script in time";
    return std::string();
}

bool WebViewLinux::pingHost(Clock::time_point now)
{
    if (_pingOut || now - _pingSent < kPingEvery)
        return true;
    WebHostMessage ping;
    ping.kind = WebHostKind::Ping;
    ping.u[0] = ++_pingSequence;
    _pingOut = true;
    _pingSent = now;
    return send(ping);
}

bool WebViewLinux::sendSettings(bool always)
{
    if (!always && s_scriptTimeout.seconds() == _sentScriptTimeout &&
        s_cleanRequestTimeout.seconds() == _sentCleanRequestTimeout)
        return true;
    WebHostMessage settings;
    settings.kind = WebHostKind::Settings;
    settings.f[0] = _sentScriptTimeout = s_scriptTimeout.seconds();
    settings.f[1] = _sentCleanRequestTimeout = s_cleanRequestTimeout.seconds();
    return send(settings);
}

bool WebViewLinux::deliverBridgeCalls()
{
    if (_droppedBridgeCalls > 0) {
        log("WebViewLinux: %zu bridge calls dropped: %zu were already waiting for the frame", _droppedBridgeCalls,
            kMaxWaitingBridgeCalls);
        _droppedBridgeCalls = 0;
    }
    // Each call may close the view (and take these calls with it).
    std::deque<std::string> calls;
    calls.swap(_bridgeCalls);
    const std::weak_ptr<WebViewLinux*> self = _self;
    for (const std::string& url : calls) {
        if (self.expired())
            return false;
        const UrlCallback bridge = onJsCallback;
        if (bridge)
            bridge(url);
    }
    return !self.expired();
}

void WebViewLinux::runDue()
{
    // Each may close the view.
    std::deque<std::function<void()>> due;
    due.swap(_later);
    const std::weak_ptr<WebViewLinux*> self = _self;
    for (auto& then : due) {
        if (self.expired())
            return;
        then();
    }
}

bool WebViewLinux::takeHostLine()
{
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - _hostLinesFilled).count();
    _hostLinesFilled = now;
    return _hostLines.takeIfRoom(1, kLogBurst, kLogsPerSecond, seconds);
}

void WebViewLinux::logHostLine(const std::string& line)
{
    if (takeHostLine())
        log("%s", hostLine(line).c_str());
    else
        ++_hostLinesDropped;
}

void WebViewLinux::logDroppedHostLines(bool always)
{
    if (_hostLinesDropped == 0 || (!takeHostLine() && !always))
        return;
    log("WebViewLinux: %zu lines of the web view's host dropped (at most %.0f a second after a burst of %.0f)",
        _hostLinesDropped, kLogsPerSecond, kLogBurst);
    _hostLinesDropped = 0;
}

void WebViewLinux::endClosedHost()
{
    std::string how;
    if ((_host && _host->hasEnded(how)) || Clock::now() - _hostClosedAt > kClosedGrace)
        endHost("ended unexpectedly (" + (how.empty() ? std::string("its end of the socket closed") : how) + ")");
}

bool WebViewLinux::readHost()
{
    const std::weak_ptr<WebViewLinux*> self = _self;
    const auto start = Clock::now();
    std::size_t bytes = kBytesPerTick;
    for (int i = 0; i < kMessagesPerTick && _channel; ++i) {
        WebHostMessage message;
        std::string why;
        const WebHostChannel::Read read = _channel->read(message, bytes, why);
        if (read == WebHostChannel::Read::Nothing)
            break;
        if (read == WebHostChannel::Read::Closed) {
            // Its end is told once it has been reaped.
            _hostClosed = true;
            _hostClosedAt = Clock::now();
            break;
        }
        if (read == WebHostChannel::Read::Broken) {
            endHost("sent what breaks the protocol: " + why);
            break;
        }
        if (message.kind == WebHostKind::Log)
            logHostLine(message.s[0]);
        const bool kept = handle(message, why);
        if (self.expired())
            return false;
        if (!kept) {
            endHost(why);
            break;
        }
        if (Clock::now() - start > kTickBudget)
            break;
    }
    return true;
}

void WebViewLinux::serveHost()
{
    if (_channel && !_hostClosed && _channel->flush() && watchHost() && _buffersOwed && !_channel->filesWaiting())
        applySize();
}

void WebViewLinux::tick()
{
    if (_channel && _hostClosed) {
        endClosedHost();
    } else if (_channel) {
        if (!readHost())
            return;
        serveHost();
    }
    logDroppedHostLines();
    if (deliverBridgeCalls())
        runDue();
}

void WebViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    followViewScale(view);
    // A view whose host ended (or never started) shows nothing.
    if (!_channel)
        return;
    const float alpha = std::clamp(_alpha, 0.0f, 1.0f);
    const Rect area = frameInPixels(view);
    const WebPictureRing::Picture picture = _pictures.newest();
    if (!picture.pixels) {
        // Before the page's first picture the view shows its background.
        if (!_transparentBackground)
            painter.fillRect(area, Color4B(255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f + 0.5f)));
        return;
    }
    if (picture.sequence != _uploadedSequence || alpha != _uploadedAlpha)
        uploadPicture(picture, alpha);
    // The page is laid out at the frame's size; a picture that arrived
    // before a resize is stretched to fit until the next one comes.
    painter.drawTexture(area, _texture);
}

void WebViewLinux::followViewScale(const GLView& view)
{
    float scale = view.getContentScaleFactor();
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    if (scale == _pageScale)
        return;
    _pageScale = scale;
    _pageWidth = 0;
    applySize();
}

void WebViewLinux::uploadPicture(const WebPictureRing::Picture& picture, float alpha)
{
    // Kept as the engine draws it (B, G, R, A in memory, premultiplied);
    // converted here, so an opacity change needs no new picture.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    _rgba.resize(rowBytes * static_cast<std::size_t>(picture.height));
    const unsigned factor = static_cast<unsigned>(alpha * 255.0f + 0.5f);
    for (int row = 0; row < picture.height; ++row) {
        const std::uint8_t* from = picture.pixels + static_cast<std::size_t>(row) * picture.stride;
        std::uint8_t* to = &_rgba[static_cast<std::size_t>(row) * rowBytes];
        if (factor == 255) {
            // Opaque: the channels only change places.
            for (std::size_t i = 0; i < rowBytes; i += 4) {
                to[i] = from[i + 2];
                to[i + 1] = from[i + 1];
                to[i + 2] = from[i];
                to[i + 3] = from[i + 3];
            }
            continue;
        }
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            to[i] = static_cast<std::uint8_t>(from[i + 2] * factor / 255);
            to[i + 1] = static_cast<std::uint8_t>(from[i + 1] * factor / 255);
            to[i + 2] = static_cast<std::uint8_t>(from[i] * factor / 255);
            to[i + 3] = static_cast<std::uint8_t>(from[i + 3] * factor / 255);
        }
    }
    NativeViewPainter::uploadTexture(_texture, _textureWidth, _textureHeight, _rgba.data(), picture.width,
                                     picture.height);
    _uploadedSequence = picture.sequence;
    _uploadedAlpha = alpha;
}

} // namespace e2d
