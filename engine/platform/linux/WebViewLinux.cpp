#include "platform/linux/WebViewLinux.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/SafeName.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/NativeViewPainter.h"
#include "platform/linux/webview-guard/FileReach.h"
#include "platform/linux/webview-guard/PageTextGuard.h"
#include "platform/linux/webview-guard/ScriptGuard.h"

#include <EGL/egl.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace e2d {

static_assert(WebViewLinux::kMaxScriptResultCharacters == kGuardMaxScriptResultCharacters,
              "the program and its pages' web processes bound script results alike");
static_assert(WebViewLinux::kMaxURLLength == kGuardMaxHistoryURLCharacters,
              "a history URL is bounded as a navigation's");

namespace {

// Text from a page (its URLs, dialogs, script errors) as a log line may
// hold it: control bytes escaped, cut past a sane length.
std::string pageText(const char* text)
{
    return StringUtils::forLog(text ? text : "", 512);
}
std::string pageText(const std::string& text)
{
    return StringUtils::forLog(text, 512);
}

// A request with cleanCachedData gives up after this long.
constexpr unsigned kWebviewCleanRequestTimeoutSeconds = 60;
// The frame loop's share of the browser engine's work: at most this many
// dispatches and this much time per frame, so a busy page never stalls a frame.
constexpr int kWebviewPumpMaxDispatches = 64;
constexpr auto kWebviewPumpBudget = std::chrono::milliseconds(4);
// After the last view closes the pump keeps going this long, so the
// engine's processes hear that they are done and end.
constexpr auto kWebviewPumpLinger = std::chrono::seconds(5);
// A script sent while its page's web process is still starting waits this
// long for it; its own time limit counts from when the process runs.
constexpr unsigned kWebviewProcessStartSeconds = 60;
// Fingers tracked on one page at once.
constexpr std::size_t kWebviewMaxTouches = 10;
// The web processes' memory: the setting that changes the limit, its
// bounds, and how often a web process looks at its own size.
constexpr const char* kWebviewMemorySetting = "E2D_WEBVIEW_MEMORY_MB";
constexpr unsigned kWebviewMaxMemoryMB = 65536;
constexpr double kWebviewMemoryPollSeconds = 0.5;

// The application's resource folder: this port's resource root.
std::string webviewResourceRoot(FileUtils& files)
{
    const auto* linuxFiles = dynamic_cast<const FileUtilsLinux*>(&files);
    return linuxFiles ? linuxFiles->resourceRoot() : files.getDefaultResourceRootPath();
}

WebViewLinux::BudgetClock& webviewBudgetClock()
{
    static WebViewLinux::BudgetClock s_clock;
    return s_clock;
}

// The time the budgets of pages are counted at.
std::chrono::steady_clock::time_point webviewBudgetNow()
{
    const WebViewLinux::BudgetClock& clock = webviewBudgetClock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

double& webviewScriptTimeout()
{
    static double s_seconds = WebViewLinux::kDefaultScriptTimeoutSeconds;
    return s_seconds;
}

bool webviewHasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Views alive, and whether a signal of the engine is being handled: a view
// destroyed from its own callback must not drop the engine's last reference
// to the object that is still emitting.
int s_webviewLiveViews = 0;
int s_webviewSignalDepth = 0;

struct WebviewSignalScope {
    WebviewSignalScope() { ++s_webviewSignalDepth; }
    ~WebviewSignalScope() { --s_webviewSignalDepth; }
    WebviewSignalScope(const WebviewSignalScope&) = delete;
    WebviewSignalScope& operator=(const WebviewSignalScope&) = delete;
};

// Pumps the default GLib main context once per frame while web views exist
// (and a while after the last one closed). It is a hidden native view so the
// GL view ticks it with the others; it paints nothing.
class WebEnginePump : public NativeOverlay {
public:
    static WebEnginePump& instance()
    {
        static WebEnginePump s_pump;
        return s_pump;
    }

    void viewOpened() { addToView(); }
    void viewClosed() { _lastClose = std::chrono::steady_clock::now(); }

protected:
    void paint(NativeViewPainter&, const GLView&) override {}

    void tick() override
    {
        GMainContext* context = g_main_context_default();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kWebviewPumpMaxDispatches; ++i) {
            if (!g_main_context_iteration(context, FALSE))
                break;
            if (std::chrono::steady_clock::now() - start > kWebviewPumpBudget)
                break;
        }
        if (s_webviewLiveViews == 0 && std::chrono::steady_clock::now() - _lastClose > kWebviewPumpLinger)
            removeFromView();
    }

private:
    std::chrono::steady_clock::time_point _lastClose;
};

// Runs `then` on a later pump of the main context, unless the view is gone by then.
void webviewLater(const std::shared_ptr<WebViewLinux*>& self, std::function<void(WebViewLinux&)> then)
{
    struct Later {
        std::weak_ptr<WebViewLinux*> self;
        std::function<void(WebViewLinux&)> then;
    };
    auto* later = new Later{self, std::move(then)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* l = static_cast<Later*>(data);
            if (auto alive = l->self.lock())
                l->then(**alive);
            return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<Later*>(data); });
}

std::uint32_t webviewEventTime()
{
    return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000);
}

} // namespace

// A script waiting for its answer. The answer comes from the engine or,
// when it takes too long, from a timer: whichever is first, once. The
// timer first waits for the page's web process to run, then gives the
// script its own time.
struct WebViewLinux::PendingScript : std::enable_shared_from_this<PendingScript> {
    std::weak_ptr<WebViewLinux*> self;
    ScriptResult onResult;
    // Sent to the page's web process once it runs.
    std::string script;
    bool sent = false;
    bool answered = false;
    bool running = false;
    guint timer = 0;

    void answer(bool ok, const std::string& text)
    {
        if (answered)
            return;
        answered = true;
        if (timer)
            g_source_remove(timer);
        timer = 0;
        if (self.expired() || !onResult)
            return;
        WebviewSignalScope scope;
        onResult(ok, text);
    }

    // Starts the wait for the web process (`processRuns` false) or the
    // script's own time.
    void startTimer(bool processRuns)
    {
        if (answered)
            return;
        if (timer)
            g_source_remove(timer);
        running = processRuns;
        const double seconds = processRuns ? webviewScriptTimeout() : kWebviewProcessStartSeconds;
        timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(seconds * 1000.0)), &onTimer,
                                   new std::shared_ptr<PendingScript>(shared_from_this()),
                                   [](gpointer data) { delete static_cast<std::shared_ptr<PendingScript>*>(data); });
    }

    static gboolean onTimer(gpointer data)
    {
        const std::shared_ptr<PendingScript> p = *static_cast<std::shared_ptr<PendingScript>*>(data);
        p->timer = 0;
        if (!p->self.expired()) {
            if (p->running)
                log("WebViewLinux: a script gave no answer within %.1f s; it answers nothing", webviewScriptTimeout());
            else
                log("WebViewLinux: a script's page had no running web process within %u s; it answers nothing",
                    kWebviewProcessStartSeconds);
        }
        p->answer(false, "no answer within the time allowed");
        return G_SOURCE_REMOVE;
    }
};

// What the engine's frame callback needs; outlives the view when the
// engine still holds its backend, and then only hands frames back.
struct WebViewLinux::FrameSink {
    WebViewLinux* owner = nullptr;
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    std::vector<wpe_input_touch_event_raw> touches;
};

// The engine's signals, as functions the view's private parts are open to.
struct WebViewLinuxSignals {
    static void onFrame(void* data, wpe_fdo_shm_exported_buffer* buffer)
    {
        auto* sink = static_cast<WebViewLinux::FrameSink*>(data);
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        if (sink->owner && shm) {
            const std::uint32_t format = wl_shm_buffer_get_format(shm);
            const int width = wl_shm_buffer_get_width(shm);
            const int height = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            if ((format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888) && width > 0 && height > 0 &&
                width <= WebViewLinux::kMaxFrameSide && height <= WebViewLinux::kMaxFrameSide && stride >= width * 4) {
                wl_shm_buffer_begin_access(shm);
                sink->owner->copyFrame(static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm)), width, height,
                                       stride, format == WL_SHM_FORMAT_ARGB8888);
                wl_shm_buffer_end_access(shm);
            } else {
                log("WebViewLinux: page frame of %d x %d (format %u, stride %d) not shown", width, height, format,
                    stride);
            }
        }
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(sink->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What a page cannot show is dropped: the engine would otherwise
            // save it as a download to the user's folders.
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (webkit_response_policy_decision_is_mime_type_supported(response))
                return FALSE;
            const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            log("WebViewLinux: '%s' is not shown: its type is no page", pageText(uri).c_str());
            static_cast<WebViewLinux*>(data)->_droppedResponse = uri ? uri : "";
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebviewSignalScope scope;
        auto* view = static_cast<WebViewLinux*>(data);
        view->processHeard();
        ++view->_navigationsAsked;
        // A page being stopped gets nothing more.
        if (view->_stoppingPage) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A URL past the bound is never copied, asked about or bridged.
        const std::size_t length = uri ? std::strlen(uri) : 0;
        const std::string passed =
            view->_navigationBudget.count(length, length > WebViewLinux::kMaxURLLength, webviewBudgetNow());
        if (!passed.empty()) {
            webkit_policy_decision_ignore(decision);
            view->stopPage("its navigations passed their budget (" + passed + ")");
            return TRUE;
        }
        if (length > WebViewLinux::kMaxURLLength) {
            log("WebViewLinux: a navigation to a URL of %zu bytes is refused (at most %zu)", length,
                WebViewLinux::kMaxURLLength);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        const std::string url(uri ? uri : "", length);
        const std::string scheme = view->_jsScheme;
        if (WebViewLinux::decideNavigation(url, scheme, nullptr) == WebViewLinux::Decision::BRIDGE) {
            // Handed over on the next frame, in order, as long as few wait.
            webkit_policy_decision_ignore(decision);
            view->queueBridgeCall(url);
            return TRUE;
        }
        // The base of a page given as a string is the program's page, which
        // the engine does not read, unless something outside is there.
        // Once for each load of such a page; a later navigation to the base
        // (a frame of ".") is any other file URL's, and a folder is no page.
        std::string why;
        bool reachable = true;
        if (url == view->_dataLoadBase && view->_dataLoadBasePending) {
            view->_dataLoadBasePending = false;
            if (!webviewStringBaseReachable(url, WebViewLinux::resourceFolders())) {
                reachable = false;
                why = "the page's base leads outside the resource search paths";
            }
        } else if (!WebViewLinux::isReachable(url, why)) {
            reachable = false;
            if (url == view->_dataLoadBase)
                why = "the page's base leads outside the resource search paths or is a folder";
        }
        if (!reachable) {
            webkit_policy_decision_ignore(decision);
            log("WebViewLinux: a navigation to '%s' is refused: %s", pageText(url).c_str(), why.c_str());
            view->failSoon(url);
            return TRUE;
        }
        // The callback may close the view; the decision and the callable
        // are kept for the length of this call.
        g_object_ref(decision);
        const WebViewLinux::ShouldStartLoading ask = view->shouldStartLoading;
        if (WebViewLinux::decideNavigation(url, scheme, ask) == WebViewLinux::Decision::LOAD)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer data)
    {
        auto* view = static_cast<WebViewLinux*>(data);
        view->processHeard();
        if (event == WEBKIT_LOAD_STARTED) {
            view->_loadFailed = false;
            const char* started = webkit_web_view_get_uri(webView);
            view->_startedURL = started ? started : "";
        }
        if (event == WEBKIT_LOAD_COMMITTED && !view->_loadFailed) {
            // A load the engine refused on its own (a blocked port) commits
            // an empty page in its place: a failure, not a page.
            const char* committed = webkit_web_view_get_uri(webView);
            const std::string asked = view->_startedURL;
            const std::string askedScheme = WebViewLinux::schemeOf(asked);
            if (committed && std::strcmp(committed, "about:blank") == 0 && !askedScheme.empty() &&
                askedScheme != "about") {
                WebviewSignalScope scope;
                view->_loadFailed = true;
                log("WebViewLinux: loading '%s' failed: the browser engine refused it (%s)", pageText(asked).c_str(),
                    WebViewLinux::refusalReason(asked).c_str());
                const WebViewLinux::UrlCallback failed = view->didFailLoading;
                if (failed)
                    failed(asked);
                return;
            }
        }
        // The engine ends a failed load with a finish as well; that one is no page.
        if (event != WEBKIT_LOAD_FINISHED || view->_loadFailed)
            return;
        WebviewSignalScope scope;
        if (view->_timeoutSource) {
            g_source_remove(view->_timeoutSource);
            view->_timeoutSource = 0;
        }
        const char* uri = webkit_web_view_get_uri(webView);
        const WebViewLinux::UrlCallback finished = view->didFinishLoading;
        if (finished)
            finished(uri ? uri : "");
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error, gpointer data)
    {
        WebviewSignalScope scope;
        auto* view = static_cast<WebViewLinux*>(data);
        if (view->_timeoutSource) {
            g_source_remove(view->_timeoutSource);
            view->_timeoutSource = 0;
        }
        // A refusal the program made itself is no failure of the page; a
        // response dropped because it is no page is.
        const bool refused = error && error->domain == WEBKIT_POLICY_ERROR &&
                             error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE &&
                             !(failingUri && view->_droppedResponse == failingUri);
        view->_droppedResponse.clear();
        view->_loadFailed = true;
        if (event == WEBKIT_LOAD_STARTED && !refused && failingUri) {
            log("WebViewLinux: loading '%s' failed: %s", pageText(failingUri).c_str(),
                pageText(error ? error->message : "no reason given").c_str());
            const WebViewLinux::UrlCallback failed = view->didFailLoading;
            if (failed)
                failed(failingUri);
        }
        // Handled: the engine shows no error page of its own.
        return TRUE;
    }

    // Every dialog is logged and answered as a closed one (a confirm and a
    // before-unload question with no, a prompt with nothing), within the
    // page's text budget.
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* view = static_cast<WebViewLinux*>(data);
        const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        if (view->_stoppingPage)
            return TRUE;
        const char* message = webkit_script_dialog_get_message(dialog);
        const char* answer =
            type == WEBKIT_SCRIPT_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : nullptr;
        const std::size_t bytes = (message ? std::strlen(message) : 0) + (answer ? std::strlen(answer) : 0);
        const std::string passed = view->_textBudget.count(WebTextBudget::Kind::Dialog, bytes, webviewBudgetNow());
        if (!passed.empty()) {
            view->stopPage("its dialogs passed their budget (" + passed + ")");
            return TRUE;
        }
        const char* kind = type == WEBKIT_SCRIPT_DIALOG_ALERT     ? "alert"
                           : type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? "confirm"
                           : type == WEBKIT_SCRIPT_DIALOG_PROMPT  ? "prompt"
                                                                  : "question before leaving";
        log("WebViewLinux: page %s: %s", kind, StringUtils::forLog(message ? message : "").c_str());
        return TRUE;
    }

    // The request guard in the page's web process reports a dialog whose
    // text it kept there for being too long.
    static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data)
    {
        if (std::strcmp(webkit_user_message_get_name(message), "frames-dropped") == 0) {
            onFramesDropped(static_cast<WebViewLinux*>(data), webkit_user_message_get_parameters(message));
            return TRUE;
        }
        if (std::strcmp(webkit_user_message_get_name(message), "page-text-past-bound") == 0) {
            onPageTextPastBound(static_cast<WebViewLinux*>(data), webkit_user_message_get_parameters(message));
            return TRUE;
        }
        if (std::strcmp(webkit_user_message_get_name(message), "dialog-too-long") != 0)
            return FALSE;
        // Whatever length the message gives, the guard sends it only for a
        // text past the bound; the budget names what was passed.
        auto* view = static_cast<WebViewLinux*>(data);
        view->stopPage(
            "its dialogs passed their budget (" +
            view->_textBudget.count(WebTextBudget::Kind::Dialog, WebTextBudget::kMaxTextBytes + 1, webviewBudgetNow()) +
            ")");
        return TRUE;
    }

    // The request guard counted frames the page made and dropped.
    static void onFramesDropped(WebViewLinux* view, GVariant* parameters)
    {
        double frames = 0;
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(d)")))
            g_variant_get(parameters, "(d)", &frames);
        // Whatever the message says, the guard reports whole batches.
        const double most = static_cast<double>(WebNavigationBudget::kDroppedFramesPerProcess) + 1;
        const std::size_t count = frames > 0 ? static_cast<std::size_t>(std::min(frames, most)) : 0;
        const std::string passed = view->_navigationBudget.countDroppedFrames(count);
        if (!passed.empty())
            view->stopPage("its navigations passed their budget (" + passed + ")");
    }

    // The request guard kept a history URL or a title the page set past its
    // bound (or past the titles' rate) in the page's web process.
    static void onPageTextPastBound(WebViewLinux* view, GVariant* parameters)
    {
        const char* what = "";
        double length = 0;
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sd)")))
            g_variant_get(parameters, "(&sd)", &what, &length);
        const long long characters =
            std::isfinite(length) && length >= 0 && length < 1e18 ? static_cast<long long>(length) : -1;
        if (std::strcmp(what, "pushState") == 0 || std::strcmp(what, "replaceState") == 0)
            view->stopPage("its navigations passed their budget (history." + std::string(what) + " with a URL of " +
                           std::to_string(characters) + " characters, more than " +
                           std::to_string(WebViewLinux::kMaxURLLength) + ")");
        else if (std::strcmp(what, "title") == 0)
            view->stopPage("its titles passed their budget (a title of more than 64 KiB)");
        else
            view->stopPage("its titles passed their budget (more than 64 titles at once or 16 a second)");
    }

    static void onTitleChanged(WebKitWebView* webView, GParamSpec*, gpointer data)
    {
        auto* view = static_cast<WebViewLinux*>(data);
        if (view->_stoppingPage)
            return;
        const char* title = webkit_web_view_get_title(webView);
        const std::string passed =
            view->_textBudget.count(WebTextBudget::Kind::Title, title ? std::strlen(title) : 0, webviewBudgetNow());
        if (!passed.empty())
            view->stopPage("its titles passed their budget (" + passed + ")");
    }

    static void onWebProcessTerminated(WebKitWebView* webView, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        auto* view = static_cast<WebViewLinux*>(data);
        const char* uri = webkit_web_view_get_uri(webView);
        const std::string url = uri ? uri : "";
        if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
            log("WebViewLinux: the page '%s' was stopped: its web process passed the memory limit of %u MB (%s)",
                pageText(url).c_str(), view->_memoryLimitMB, kWebviewMemorySetting);
        else
            log("WebViewLinux: the page '%s' failed: its web process ended unexpectedly; the next load starts another",
                pageText(url).c_str());
        view->pageProcessGone(url);
    }

    static gboolean onRequestTimedOut(gpointer data)
    {
        auto* view = static_cast<WebViewLinux*>(data);
        view->_timeoutSource = 0;
        log("WebViewLinux: request gave up after %u s", kWebviewCleanRequestTimeoutSeconds);
        if (view->_view)
            webkit_web_view_stop_loading(view->_view);
        return G_SOURCE_REMOVE;
    }
};

bool WebViewLinux::isEngineAvailable()
{
    static const bool s_available = [] {
        // Without the guard a page could read any file it names.
        const char* guard = E2D_WEBVIEW_GUARD_DIR "/libe2d_webview_guard.so";
        if (::access(guard, R_OK) != 0) {
            log("WebViewLinux: the page request guard '%s' is missing; pages do not load", guard);
            return false;
        }
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
            log("WebViewLinux: the off-screen backend of the browser engine is not installed; pages do not load");
            return false;
        }
        if (!wpe_fdo_initialize_shm()) {
            log("WebViewLinux: the browser engine's shared-memory frames cannot start; pages do not load");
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
    destroyWebView();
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

WebViewLinux::Decision WebViewLinux::decideNavigation(const std::string& url, const std::string& jsScheme,
                                                      const ShouldStartLoading& ask)
{
    if (url.size() > kMaxURLLength)
        return Decision::REFUSE;
    // Schemes compare without regard to case; a bridge scheme that is no
    // valid scheme matches nothing.
    const std::string bridge = schemeOf(jsScheme + ":");
    if (!bridge.empty() && schemeOf(url) == bridge)
        return Decision::BRIDGE;
    if (ask && !url.empty())
        return ask(url) ? Decision::LOAD : Decision::REFUSE;
    return Decision::LOAD;
}

bool WebViewLinux::setupWebView()
{
    if (_view)
        return true;
    if (!isEngineAvailable())
        return false;
    // Made hidden: the widget shows it when it goes on stage.
    addToView();
    WebEnginePump::instance().viewOpened();
    ++s_webviewLiveViews;

    static const wpe_view_backend_exportable_fdo_client kClient = {nullptr, nullptr, &WebViewLinuxSignals::onFrame,
                                                                   nullptr, nullptr};
    _sink = new FrameSink();
    _sink->owner = this;
    _pageWidth = std::max(1, static_cast<int>(std::lround(getOverlayFrame().size.width)));
    _pageHeight = std::max(1, static_cast<int>(std::lround(getOverlayFrame().size.height)));
    _sink->exportable = wpe_view_backend_exportable_fdo_create(&kClient, _sink, static_cast<std::uint32_t>(_pageWidth),
                                                               static_cast<std::uint32_t>(_pageHeight));
    _backend = wpe_view_backend_exportable_fdo_get_view_backend(_sink->exportable);
    wpe_view_backend_add_activity_state(_backend, wpe_view_activity_state_focused | wpe_view_activity_state_in_window);
    if (!isHidden())
        wpe_view_backend_add_activity_state(_backend, wpe_view_activity_state_visible);
    // The engine ends the backend (and with it the sink) when it lets the view go.
    WebKitWebViewBackend* backend = webkit_web_view_backend_new(
        _backend,
        [](gpointer data) {
            auto* sink = static_cast<FrameSink*>(data);
            wpe_view_backend_exportable_fdo_destroy(sink->exportable);
            delete sink;
        },
        _sink);

    // A context of its own: its web and network processes end with the view.
    // Its pages share one web process (the engine ends a page's process
    // when a navigation leaves it instead of keeping it for going back),
    // which the engine stops when it grows past the memory limit.
    _memoryLimitMB = memoryLimitMB();
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, _memoryLimitMB);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, kWebviewMemoryPollSeconds);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    _context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                               "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // Each web process loads the request guard, which turns away every
    // request of a page for a file outside the resource folders.
    webkit_web_context_set_web_extensions_directory(_context, E2D_WEBVIEW_GUARD_DIR);
    sendResourceFolders(true);
    _view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", _context, nullptr));
    _cancellable = g_cancellable_new();
    g_signal_connect(_view, "decide-policy", G_CALLBACK(WebViewLinuxSignals::onDecidePolicy), this);
    g_signal_connect(_view, "load-changed", G_CALLBACK(WebViewLinuxSignals::onLoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(WebViewLinuxSignals::onLoadFailed), this);
    g_signal_connect(_view, "script-dialog", G_CALLBACK(WebViewLinuxSignals::onScriptDialog), this);
    g_signal_connect(_view, "notify::title", G_CALLBACK(WebViewLinuxSignals::onTitleChanged), this);
    g_signal_connect(_view, "user-message-received", G_CALLBACK(WebViewLinuxSignals::onUserMessage), this);
    g_signal_connect(_view, "web-process-terminated", G_CALLBACK(WebViewLinuxSignals::onWebProcessTerminated), this);
    if (!_opaque || _transparentBackground)
        setBackgroundTransparent();
    return true;
}

void WebViewLinux::destroyWebView()
{
    if (!_view)
        return;
    g_signal_handlers_disconnect_by_data(_view, this);
    if (_timeoutSource)
        g_source_remove(_timeoutSource);
    _timeoutSource = 0;
    g_cancellable_cancel(_cancellable);
    g_object_unref(_cancellable);
    _cancellable = nullptr;
    _sink->owner = nullptr;
    _sink = nullptr;
    _backend = nullptr;
    webkit_web_view_stop_loading(_view);
    _bridgeCalls.clear();
    _stoppingPage = false;
    _navigationBudget.reset();
    _textBudget.reset();
    // The page's web process ends with the view, even one busy in a script
    // that never returns (one the engine is still starting is left to end by
    // itself: ended then, the engine would lose track of it). Inside one of
    // the engine's signals that and letting the objects go happen on the
    // next pump instead, once the emission is over.
    struct Remains {
        WebKitWebView* view;
        WebKitWebContext* context;
        bool running;
        static void end(gpointer data)
        {
            auto* remains = static_cast<Remains*>(data);
            if (remains->running)
                webkit_web_view_terminate_web_process(remains->view);
            g_object_unref(remains->view);
            g_object_unref(remains->context);
            delete remains;
        }
    };
    auto* remains = new Remains{_view, _context, _processHeard};
    _view = nullptr;
    _context = nullptr;
    if (s_webviewSignalDepth > 0)
        g_idle_add_full(
            G_PRIORITY_DEFAULT, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, remains, &Remains::end);
    else
        Remains::end(remains);
    --s_webviewLiveViews;
    WebEnginePump::instance().viewClosed();
    removeFromView();
}

void WebViewLinux::failSoon(const std::string& url)
{
    WebEnginePump::instance().viewOpened();
    webviewLater(_self, [url](WebViewLinux& view) {
        const UrlCallback failed = view.didFailLoading;
        if (failed)
            failed(url);
    });
}

void WebViewLinux::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    loadData(html, "text/html", "UTF-8", baseURL);
}

void WebViewLinux::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                            const std::string& baseURL)
{
    std::string folder = webviewResourceRoot(*FileUtils::getInstance());
    if (!baseURL.empty()) {
        folder = joinSafeName(folder, baseURL);
        // What is at the base, a link's target included, must lie inside
        // the resources, as every other file a page reaches.
        struct stat entry {};
        const char* why = folder.empty() ? "it would leave the resources" : nullptr;
        if (!why && ::lstat(folder.c_str(), &entry) == 0 && !isInsideResources(folder))
            why = "it leads outside the resource search paths";
        if (why) {
            log("WebViewLinux: base URL '%s' refused: %s; the page is not loaded", StringUtils::forLog(baseURL).c_str(),
                why);
            setupWebView();
            failSoon(baseURL);
            return;
        }
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string base = fileURLForPath(folder);
    if (!setupWebView()) {
        failSoon(base);
        return;
    }
    // The page comes from the program, not from a file at its base URL: the
    // navigation to the base is let through whether it is reachable or not.
    _dataLoadBase = base;
    _dataLoadBasePending = true;
    // Always: the guard lets the page's own request for its base through
    // once for each time it is told.
    sendResourceFolders(true);
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    webkit_web_view_load_bytes(_view, bytes, mimeType.empty() ? nullptr : mimeType.c_str(),
                               encoding.empty() ? nullptr : encoding.c_str(), base.c_str());
    g_bytes_unref(bytes);
}

void WebViewLinux::startLoadURL(const std::string& url)
{
    if (url.empty() || url.size() > kMaxURLLength || webviewHasControlCharacter(url)) {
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
    _dataLoadBase.clear();
    _dataLoadBasePending = false;
    if (_timeoutSource)
        g_source_remove(_timeoutSource);
    _timeoutSource = 0;
    if (_lastIgnoredCache) {
        webkit_web_context_clear_cache(_context);
        _timeoutSource =
            g_timeout_add_seconds(kWebviewCleanRequestTimeoutSeconds, WebViewLinuxSignals::onRequestTimedOut, this);
    }
    sendResourceFolders();
    webkit_web_view_load_uri(_view, url.c_str());
}

void WebViewLinux::loadUrl(const std::string& url, bool cleanCachedData)
{
    _lastIgnoredCache = cleanCachedData;
    _lastTimeout = cleanCachedData ? kWebviewCleanRequestTimeoutSeconds : 0.0;
    if (!setupWebView()) {
        failSoon(url);
        return;
    }
    startLoadURL(url);
}

void WebViewLinux::loadFile(const std::string& fullPath)
{
    _lastIgnoredCache = false;
    _lastTimeout = 0.0;
    if (!setupWebView()) {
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
    startLoadURL(fileURLForPath(fullPath));
}

void WebViewLinux::refuseFile(const std::string& name)
{
    _lastIgnoredCache = false;
    _lastTimeout = 0.0;
    setupWebView();
    failSoon(name);
}

void WebViewLinux::stopLoading()
{
    if (_view)
        webkit_web_view_stop_loading(_view);
}

void WebViewLinux::reload()
{
    if (!_view)
        return;
    _dataLoadBasePending = !_dataLoadBase.empty();
    sendResourceFolders(!_dataLoadBase.empty());
    webkit_web_view_reload(_view);
}

bool WebViewLinux::canGoBack() const
{
    return _view && webkit_web_view_can_go_back(_view);
}

bool WebViewLinux::canGoForward() const
{
    return _view && webkit_web_view_can_go_forward(_view);
}

void WebViewLinux::goBack()
{
    if (_view)
        webkit_web_view_go_back(_view);
}

void WebViewLinux::goForward()
{
    if (_view)
        webkit_web_view_go_forward(_view);
}

void WebViewLinux::evaluateJS(const std::string& script, ScriptResult onResult)
{
    if (!setupWebView()) {
        WebEnginePump::instance().viewOpened();
        if (onResult)
            webviewLater(_self, [onResult](WebViewLinux&) { onResult(false, "no browser engine"); });
        return;
    }
    auto pending = std::make_shared<PendingScript>();
    pending->self = _self;
    pending->onResult = std::move(onResult);
    pending->script = script;
    if (_processHeard) {
        pending->startTimer(true);
        sendScript(pending);
    } else {
        // A process still starting (slow on a busy machine) takes none of
        // the script's time; the script goes once it runs.
        pending->startTimer(false);
        _scriptsAwaitingProcess.push_back(pending);
        probeProcess();
    }
}

void WebViewLinux::sendScript(const std::shared_ptr<PendingScript>& pending)
{
    if (pending->sent || pending->answered || !_view)
        return;
    pending->sent = true;
    // Run and weighed in the page's web process (the request guard's
    // ScriptGuard): a result past the bound never leaves it.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pending->script.data(), pending->script.size(), 1);
    std::string().swap(pending->script);
    webkit_web_view_send_message_to_page(
        _view, webkit_user_message_new("run-script", g_variant_new("(@ay)", bytes)), _cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<PendingScript>> p(static_cast<std::shared_ptr<PendingScript>*>(data));
            GError* error = nullptr;
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
            GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
            bool ok = false;
            std::string text;
            if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bay)"))) {
                gboolean ran = FALSE;
                GVariant* answer = nullptr;
                g_variant_get(parameters, "(b@ay)", &ran, &answer);
                gsize length = 0;
                const auto* chars = static_cast<const char*>(g_variant_get_fixed_array(answer, &length, 1));
                // The guard sends at most the bound's characters (or a short reason).
                text.assign(chars ? chars : "", length);
                g_variant_unref(answer);
                ok = ran;
                if (!ok && !(*p)->answered)
                    log("WebViewLinux: script failed: %s", pageText(text).c_str());
            } else {
                text = error ? error->message : "the page's web process gave no answer";
                if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && !(*p)->answered)
                    log("WebViewLinux: script failed: %s", pageText(text).c_str());
            }
            if (reply)
                g_object_unref(reply);
            if (error)
                g_error_free(error);
            (*p)->answer(ok, text);
        },
        new std::shared_ptr<PendingScript>(pending));
}

void WebViewLinux::probeProcess()
{
    if (_processProbeSent)
        return;
    _processProbeSent = true;
    // Scripts run in the order they are sent: this one answers when the
    // page's web process runs scripts, before any sent after it.
    webkit_web_view_run_javascript(
        _view, "0", _cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::weak_ptr<WebViewLinux*>> self(static_cast<std::weak_ptr<WebViewLinux*>*>(data));
            WebKitJavascriptResult* value =
                webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value)
                webkit_javascript_result_unref(value);
            const auto alive = self->lock();
            if (!alive)
                return;
            WebViewLinux& view = **alive;
            view._processProbeSent = false;
            if (value)
                view.processHeard();
        },
        new std::weak_ptr<WebViewLinux*>(_self));
}

void WebViewLinux::processHeard()
{
    _processHeard = true;
    std::vector<std::shared_ptr<PendingScript>> waiting;
    waiting.swap(_scriptsAwaitingProcess);
    for (const auto& pending : waiting) {
        pending->startTimer(true);
        sendScript(pending);
    }
}

void WebViewLinux::setBudgetClock(BudgetClock clock)
{
    webviewBudgetClock() = std::move(clock);
}

void WebViewLinux::setScriptTimeout(double seconds)
{
    webviewScriptTimeout() = seconds > 0.0 && std::isfinite(seconds) ? seconds : kDefaultScriptTimeoutSeconds;
}

unsigned WebViewLinux::memoryLimitMB()
{
    const char* text = std::getenv(kWebviewMemorySetting);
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
    if (value < kMinMemoryLimitMB || value > kWebviewMaxMemoryMB) {
        log("WebViewLinux: %s='%s' is not a whole number of MB from %u to %u; %u is used", kWebviewMemorySetting, text,
            kMinMemoryLimitMB, kWebviewMaxMemoryMB, kDefaultMemoryLimitMB);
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
    const std::string base = webviewResourceRoot(*files);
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

void WebViewLinux::sendResourceFolders(bool always)
{
    if (!_context)
        return;
    std::vector<std::string> folders = resourceFolders();
    if (!always && folders == _guardFolders && _dataLoadBase == _guardStringBase)
        return;
    _guardFolders = std::move(folders);
    _guardStringBase = _dataLoadBase;
    auto variant = [this] {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
        for (const std::string& folder : _guardFolders)
            g_variant_builder_add(&builder, "s", folder.c_str());
        return g_variant_new("(@ass)", g_variant_builder_end(&builder), _guardStringBase.c_str());
    };
    // Processes started later get them at their start, running ones
    // before the next load the program starts.
    webkit_web_context_set_web_extensions_initialization_user_data(_context, variant());
    webkit_web_context_send_message_to_all_extensions(_context, webkit_user_message_new("resource-folders", variant()));
}

bool WebViewLinux::isReachable(const std::string& url, std::string& why)
{
    // Only file URLs need the folders, which cost a look at the disk each.
    if (!webviewIsFileURL(url) || webviewFileReachable(url, resourceFolders()))
        return true;
    why = "files are reached only inside the resource search paths, and no folder is shown";
    return false;
}

std::string WebViewLinux::refusalReason(const std::string& url)
{
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    const int port = parsed ? g_uri_get_port(parsed) : -1;
    if (parsed)
        g_uri_unref(parsed);
    if (port > 0)
        return "port " + std::to_string(port) + " is blocked";
    return "no reason given";
}

void WebViewLinux::stopPage(const std::string& why)
{
    if (_stoppingPage || !_view)
        return;
    _stoppingPage = true;
    const char* uri = webkit_web_view_get_uri(_view);
    const std::string url = uri ? uri : "";
    log("WebViewLinux: the page '%s' was stopped: %s; the next load starts another web process", pageText(url).c_str(),
        why.c_str());
    // Ended once the engine's signal is over, ahead of the page's further
    // navigations (which would keep an idle call waiting).
    struct Stop {
        std::weak_ptr<WebViewLinux*> self;
        WebKitWebView* view;
        std::string url;
    };
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* stop = static_cast<Stop*>(data);
            const auto alive = stop->self.lock();
            if (!alive || (*alive)->_view != stop->view)
                return G_SOURCE_REMOVE;
            WebViewLinux& view = **alive;
            // The engine lets go of everything it kept for the page's
            // navigations only with its web process.
            webkit_web_view_terminate_web_process(view._view);
            view._stoppingPage = false;
            view.pageProcessGone(stop->url);
            return G_SOURCE_REMOVE;
        },
        new Stop{_self, _view, url}, [](gpointer data) { delete static_cast<Stop*>(data); });
}

void WebViewLinux::pageProcessGone(const std::string& url)
{
    // The next load starts a process of its own.
    _processHeard = false;
    _navigationBudget.reset();
    _textBudget.reset();
    // The page (or the load under way) is gone with its process.
    _loadFailed = true;
    WebviewSignalScope scope;
    const UrlCallback failed = didFailLoading;
    if (failed)
        failed(url);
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

void WebViewLinux::tick()
{
    if (_droppedBridgeCalls > 0) {
        log("WebViewLinux: %zu bridge calls dropped: %zu were already waiting for the frame", _droppedBridgeCalls,
            kMaxWaitingBridgeCalls);
        _droppedBridgeCalls = 0;
    }
    if (_bridgeCalls.empty())
        return;
    // Each call may close the view (and take these calls with it).
    std::deque<std::string> calls;
    calls.swap(_bridgeCalls);
    const std::weak_ptr<WebViewLinux*> self = _self;
    for (const std::string& url : calls) {
        if (self.expired())
            return;
        const UrlCallback bridge = onJsCallback;
        if (bridge)
            bridge(url);
    }
}

void WebViewLinux::setBounces(bool bounces)
{
    if (_view)
        _bounces = bounces;
}

void WebViewLinux::setOpacityWebView(float opacity)
{
    setupWebView();
    _alpha = opacity;
    _opaque = true;
    _transparentBackground = false;
    if (_view) {
        WebKitColor white = {1.0, 1.0, 1.0, 1.0};
        webkit_web_view_set_background_color(_view, &white);
    }
}

float WebViewLinux::getOpacityWebView() const
{
    return _view ? _alpha : 0.0f;
}

void WebViewLinux::setBackgroundTransparent()
{
    _opaque = false;
    _transparentBackground = true;
    if (!setupWebView())
        return;
    WebKitColor clear = {0.0, 0.0, 0.0, 0.0};
    webkit_web_view_set_background_color(_view, &clear);
}

void WebViewLinux::setVisible(bool visible)
{
    setupWebView();
    setHidden(!visible);
    if (!_backend)
        return;
    // A hidden page stops painting frames.
    if (visible)
        wpe_view_backend_add_activity_state(_backend, wpe_view_activity_state_visible);
    else
        wpe_view_backend_remove_activity_state(_backend, wpe_view_activity_state_visible);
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
    if (!_backend)
        return;
    const Rect& frame = getOverlayFrame();
    const int width = std::clamp(static_cast<int>(std::lround(frame.size.width)), 1, kMaxFrameSide);
    const int height = std::clamp(static_cast<int>(std::lround(frame.size.height)), 1, kMaxFrameSide);
    if (width != _pageWidth || height != _pageHeight) {
        _pageWidth = width;
        _pageHeight = height;
        wpe_view_backend_dispatch_set_size(_backend, static_cast<std::uint32_t>(width),
                                           static_cast<std::uint32_t>(height));
    }
}

void WebViewLinux::dispatchTouch(TouchPhase phase, int id, float x, float y)
{
    if (!_backend || !_sink)
        return;
    auto& touches = _sink->touches;
    auto found = std::find_if(touches.begin(), touches.end(), [id](const auto& t) { return t.id == id; });
    wpe_input_touch_event_type type = wpe_input_touch_event_type_motion;
    if (phase == TouchPhase::BEGAN) {
        if (found == touches.end()) {
            if (touches.size() >= kWebviewMaxTouches)
                return;
            touches.push_back(wpe_input_touch_event_raw{});
            found = touches.end() - 1;
        }
        type = wpe_input_touch_event_type_down;
    } else if (found == touches.end()) {
        return;
    } else if (phase != TouchPhase::MOVED) {
        type = wpe_input_touch_event_type_up;
    }
    // Touch positions go to the engine in device pixels.
    const std::uint32_t time = webviewEventTime();
    *found = wpe_input_touch_event_raw{type, time, id, static_cast<std::int32_t>(std::lround(x * _pageScale)),
                                       static_cast<std::int32_t>(std::lround(y * _pageScale))};
    wpe_input_touch_event event{};
    event.touchpoints = touches.data();
    event.touchpoints_length = touches.size();
    event.type = type;
    event.id = id;
    event.time = time;
    wpe_view_backend_dispatch_touch_event(_backend, &event);
    if (type == wpe_input_touch_event_type_up)
        touches.erase(found);
}

std::string WebViewLinux::getCurrentURL() const
{
    const char* uri = _view ? webkit_web_view_get_uri(_view) : nullptr;
    return uri ? uri : "";
}

void WebViewLinux::copyFrame(const std::uint8_t* argb, int width, int height, int stride, bool hasAlpha)
{
    // Kept as the engine sends it (B, G, R, A in memory, premultiplied);
    // converted when uploaded, so an opacity change needs no new frame.
    _pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row)
        std::memcpy(&_pixels[static_cast<std::size_t>(row) * width * 4], argb + static_cast<std::size_t>(row) * stride,
                    static_cast<std::size_t>(width) * 4);
    if (!hasAlpha)
        for (std::size_t i = 3; i < _pixels.size(); i += 4)
            _pixels[i] = 255;
    _pixelWidth = width;
    _pixelHeight = height;
    _pixelsDirty = true;
    processHeard();
    ++_framesReceived;
}

void WebViewLinux::paint(NativeViewPainter& painter, const GLView& view)
{
    float scale = view.getContentScaleFactor();
    if (!(scale > 0.0f))
        scale = 1.0f;
    if (_backend && scale != _pageScale) {
        _pageScale = scale;
        wpe_view_backend_dispatch_set_device_scale_factor(_backend, scale);
    }
    const float alpha = std::clamp(_alpha, 0.0f, 1.0f);
    const Rect area = frameInPixels(view);
    if (_pixelWidth == 0) {
        // Before the page's first frame the view shows its background.
        if (!_transparentBackground)
            painter.fillRect(area, Color4B(255, 255, 255, static_cast<std::uint8_t>(alpha * 255.0f + 0.5f)));
        return;
    }
    if (_pixelsDirty || alpha != _uploadedAlpha) {
        _rgba.resize(_pixels.size());
        const unsigned factor = static_cast<unsigned>(alpha * 255.0f + 0.5f);
        for (std::size_t i = 0; i < _pixels.size(); i += 4) {
            _rgba[i] = static_cast<std::uint8_t>(_pixels[i + 2] * factor / 255);
            _rgba[i + 1] = static_cast<std::uint8_t>(_pixels[i + 1] * factor / 255);
            _rgba[i + 2] = static_cast<std::uint8_t>(_pixels[i] * factor / 255);
            _rgba[i + 3] = static_cast<std::uint8_t>(_pixels[i + 3] * factor / 255);
        }
        NativeViewPainter::uploadTexture(_texture, _textureWidth, _textureHeight, _rgba.data(), _pixelWidth,
                                         _pixelHeight);
        _pixelsDirty = false;
        _uploadedAlpha = alpha;
    }
    // The page is laid out at the frame's size; a frame that arrived before a
    // resize is stretched to fit until the next one comes.
    painter.drawTexture(area, _texture);
}

} // namespace e2d
