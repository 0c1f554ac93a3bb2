#include "platform/linux/webview-host/HostView.h"

#include "base/StringUtils.h"
#include "platform/linux/webview-guard/FileReach.h"
#include "platform/linux/webview-guard/PageTextGuard.h"
#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview-host/PagePing.h"
#include "platform/linux/webview/WebNavigationRules.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace e2d {

static_assert(WebHostProtocol::kMaxURLBytes == kGuardMaxHistoryURLCharacters,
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

// Fingers tracked on one page at once.
constexpr std::size_t kMaxTouches = 10;
// How often the page's web process looks at its own size.
constexpr double kMemoryPollSeconds = 0.5;
// Changes of the page's URL and history reach the game at most this often
// (the last one always).
constexpr guint kStateMilliseconds = 16;
// Pages fit frames of at most this many points a side.
constexpr int kMaxPageSide = static_cast<int>(WebHostProtocol::kMaxPictureSide);

std::uint32_t eventTime()
{
    return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000);
}

} // namespace

// The engine's signals, as functions the view's private parts are open to.
struct HostViewSignals {
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return view->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        view->decideNavigation(decision);
        return TRUE;
    }

    // Every event of the engine's about the main frame's loads goes to
    // HostLoads once.
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        view->processHeard();
        view->noteURL();
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            view->_loads.started();
            break;
        case WEBKIT_LOAD_REDIRECTED:
            view->_loads.redirected();
            break;
        case WEBKIT_LOAD_COMMITTED:
            view->_scripts.pageCommitted();
            view->_loads.committed();
            break;
        case WEBKIT_LOAD_FINISHED:
            view->_scripts.pageLoaded();
            view->_loads.finished();
            break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        view->_loads.failed(event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED, failingUri, error);
        // Handled: the engine shows no error page of its own.
        return TRUE;
    }

    static void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        view->_loads.historyChanged();
        view->sendStateSoon();
    }

    // Every dialog is logged and answered as a closed one (a confirm and a
    // before-unload question with no, a prompt with nothing), within the
    // page's text budget.
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        if (view->_loads.stopping())
            return TRUE;
        const char* message = webkit_script_dialog_get_message(dialog);
        const char* answer =
            type == WEBKIT_SCRIPT_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : nullptr;
        const std::size_t bytes = (message ? std::strlen(message) : 0) + (answer ? std::strlen(answer) : 0);
        const std::string passed = view->_textBudget.count(WebTextBudget::Kind::Dialog, bytes, view->budgetNow());
        if (!passed.empty()) {
            view->stopPage("its dialogs passed their budget (" + passed + ")");
            return TRUE;
        }
        const char* kind = type == WEBKIT_SCRIPT_DIALOG_ALERT     ? "alert"
                           : type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? "confirm"
                           : type == WEBKIT_SCRIPT_DIALOG_PROMPT  ? "prompt"
                                                                  : "question before leaving";
        view->_channel.log("WebViewLinux: page %s: %s", kind, StringUtils::forLog(message ? message : "").c_str());
        return TRUE;
    }

    // The request guard in the page's web process names itself, reports a
    // dialog or a text it kept there for being too long, or frames dropped.
    static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        const char* name = webkit_user_message_get_name(message);
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (std::strcmp(name, "web-process") == 0) {
            view->_scripts.processStarted(PagePing::processIdOf(parameters));
            return TRUE;
        }
        if (std::strcmp(name, "frames-dropped") == 0) {
            onFramesDropped(view, parameters);
            return TRUE;
        }
        if (std::strcmp(name, "page-text-past-bound") == 0) {
            onPageTextPastBound(view, parameters);
            return TRUE;
        }
        if (std::strcmp(name, "dialog-too-long") != 0)
            return FALSE;
        // Whatever length the message gives, the guard sends it only for a
        // text past the bound; the budget names what was passed.
        view->stopPage(
            "its dialogs passed their budget (" +
            view->_textBudget.count(WebTextBudget::Kind::Dialog, WebTextBudget::kMaxTextBytes + 1, view->budgetNow()) +
            ")");
        return TRUE;
    }

    // The request guard counted frames the page made and dropped.
    static void onFramesDropped(HostView* view, GVariant* parameters)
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
    static void onPageTextPastBound(HostView* view, GVariant* parameters)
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
                           std::to_string(WebHostProtocol::kMaxURLBytes) + ")");
        else if (std::strcmp(what, "title") == 0)
            view->stopPage("its titles passed their budget (a title of more than 64 KiB)");
        else
            view->stopPage("its titles passed their budget (more than 64 titles at once or 16 a second)");
    }

    static void onTitleChanged(WebKitWebView* webView, GParamSpec*, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        if (view->_loads.stopping())
            return;
        const char* title = webkit_web_view_get_title(webView);
        const std::string passed =
            view->_textBudget.count(WebTextBudget::Kind::Title, title ? std::strlen(title) : 0, view->budgetNow());
        if (!passed.empty())
            view->stopPage("its titles passed their budget (" + passed + ")");
    }

    static void onURIChanged(WebKitWebView*, GParamSpec*, gpointer data)
    {
        auto* view = static_cast<HostView*>(data);
        view->noteURL();
        view->_loads.uriChanged();
        view->sendStateSoon();
    }

    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        auto* view = static_cast<HostView*>(data);
        // The host's end ended it; the line saying so has gone.
        if (view->_endSignal)
            return;
        const std::string shown = view->shownURL();
        if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
            view->_channel.log("WebViewLinux: the page '%s' was stopped: its web process passed the memory limit of "
                               "%u MB (E2D_WEBVIEW_MEMORY_MB)",
                               pageText(shown).c_str(), view->_memoryLimitMB);
        else
            view->_channel.log("WebViewLinux: the page '%s' failed: its web process ended unexpectedly; the next "
                               "load starts another",
                               pageText(shown).c_str());
        view->pageProcessGone();
    }
};

bool HostView::decideResponse(WebKitResponsePolicyDecision* response)
{
    if (webkit_response_policy_decision_is_mime_type_supported(response))
        return false;
    // What a page cannot show is dropped: the engine would otherwise save it
    // as a download to the user's folders.
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    _channel.log("WebViewLinux: '%s' is not shown: its type is no page", pageText(uri).c_str());
    _loads.responseDropped(uri ? uri : "");
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(response));
    return true;
}

void HostView::decideNavigation(WebKitPolicyDecision* decision)
{
    processHeard();
    ++_navigationsAsked;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    _loads.navigationAsked(uri);
    const std::size_t length = uri ? std::strlen(uri) : 0;
    // A page being stopped gets nothing more; a URL past the bound is never
    // copied, asked about or bridged.
    if (_loads.stopping() || !withinBounds(length, webkit_navigation_action_is_redirect(action))) {
        webkit_policy_decision_ignore(decision);
        return;
    }
    const std::string url(uri ? uri : "", length);
    // While a load the game asked for is under way, the page being left is
    // not followed, and the load's own navigations are the game's.
    const HostLoads::Navigation navigation = _loads.classify(
        url, webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD,
        webkit_navigation_action_is_redirect(action));
    const bool gameLoad = navigation == HostLoads::Navigation::TheLoad || navigation == HostLoads::Navigation::Redirect;
    std::string why;
    if (webviewIsBridgeCall(url, _jsScheme)) {
        webkit_policy_decision_ignore(decision);
        bridge(url, gameLoad);
    } else if (navigation == HostLoads::Navigation::Left) {
        webkit_policy_decision_ignore(decision);
    } else if (!reachable(url, why)) {
        webkit_policy_decision_ignore(decision);
        refuse(url, why, gameLoad);
    } else if (navigation == HostLoads::Navigation::TheLoad) {
        _loads.use(decision, url);
    } else if (navigation == HostLoads::Navigation::Redirect) {
        _loads.ask(decision, url);
    } else {
        // The engine waits for the game's answer.
        g_object_ref(decision);
        _asked[askGame(url)] = decision;
    }
}

bool HostView::withinBounds(std::size_t length, bool redirect)
{
    const bool overLong = length > WebHostProtocol::kMaxURLBytes;
    const std::string passed = _navigationBudget.count(length, overLong, budgetNow());
    if (!passed.empty()) {
        stopPage("its navigations passed their budget (" + passed + ")");
        return false;
    }
    if (overLong) {
        // A redirect of the game's load fails that load, with the line.
        if (!_loads.redirectPastBound(redirect, length))
            _channel.log("WebViewLinux: a navigation to a URL of %zu bytes is refused (at most %zu)", length,
                         WebHostProtocol::kMaxURLBytes);
        return false;
    }
    return true;
}

void HostView::bridge(const std::string& url, bool gameLoad)
{
    // The game hands it over on its next frame, in order.
    sendURL(WebHostKind::Bridge, url);
    if (gameLoad)
        _loads.endQuietly();
}

void HostView::refuse(const std::string& url, const std::string& why, bool gameLoad)
{
    logRefusal(url, why);
    if (gameLoad)
        _loads.fail(url);
    else
        sendURL(WebHostKind::Failed, url);
}

bool HostView::startEngine(std::string& why)
{
    // Without the guard a page could read any file it names.
    const char* guard = E2D_WEBVIEW_GUARD_DIR "/libe2d_webview_guard.so";
    if (::access(guard, R_OK) != 0) {
        why = std::string("the page request guard '") + guard + "' is missing";
        return false;
    }
    if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
        why = "the off-screen backend of the browser engine is not installed";
        return false;
    }
    if (!wpe_fdo_initialize_shm()) {
        why = "the browser engine's shared-memory frames cannot start";
        return false;
    }
    return true;
}

HostView::HostView(HostChannel& channel)
    : _channel(channel), _pictures(channel, [this] { processHeard(); }),
      _scripts(
          channel, [this](const std::string& why) { stopPage(why); },
          [this] {
              if (_stateSource)
                  sendState();
          }),
      _loads(channel, HostLoads::Hooks{[this](const std::string& url) { return askGame(url); },
                                       [this](const HostLoads::Request& request) { prepareLoad(request); },
                                       [this] { leavePage(); },
                                       [this](bool finished, const std::string& url) {
                                           // A load done in place: the page shown is there.
                                           if (finished)
                                               noteURL();
                                           sendState();
                                           sendURL(finished ? WebHostKind::Finished : WebHostKind::Failed, url);
                                       }}),
      _browser([this](const std::string& why) { stopPage(why); }, [this] { return _scripts.processPid(); }),
      _refusals([this](const std::string& line) { _channel.log("%s", line.c_str()); }, "navigations were refused")
{
}

HostView::~HostView()
{
    close();
}

void HostView::start(unsigned memoryLimitMB, WebHostBudgetClock clock)
{
    if (_view)
        return;
    _clock = clock;
    _memoryLimitMB = memoryLimitMB;
    _browser.start(_memoryLimitMB);
    WebKitWebViewBackend* backend = _pictures.makeBackend(_pageWidth, _pageHeight);
    wpe_view_backend_add_activity_state(_pictures.backend(),
                                        wpe_view_activity_state_focused | wpe_view_activity_state_in_window);
    if (_visible)
        wpe_view_backend_add_activity_state(_pictures.backend(), wpe_view_activity_state_visible);
    if (_pageScale != 1.0f)
        wpe_view_backend_dispatch_set_device_scale_factor(_pictures.backend(), _pageScale);

    // A context of its own: its web and network processes end with the
    // view. Its pages share one web process (the engine ends a page's
    // process when a navigation leaves it instead of keeping it for going
    // back), which the engine stops when it grows past the memory limit.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, _memoryLimitMB);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    _context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                               "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // Each web process loads the request guard, which turns away every
    // request of a page for a file outside the resource folders.
    webkit_web_context_set_web_extensions_directory(_context, E2D_WEBVIEW_GUARD_DIR);
    sendFoldersToGuard(true);
    _view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", _context, nullptr));
    _cancellable = g_cancellable_new();
    g_signal_connect(_view, "decide-policy", G_CALLBACK(HostViewSignals::onDecidePolicy), this);
    g_signal_connect(_view, "load-changed", G_CALLBACK(HostViewSignals::onLoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(HostViewSignals::onLoadFailed), this);
    g_signal_connect(_view, "script-dialog", G_CALLBACK(HostViewSignals::onScriptDialog), this);
    g_signal_connect(_view, "notify::title", G_CALLBACK(HostViewSignals::onTitleChanged), this);
    g_signal_connect(_view, "notify::uri", G_CALLBACK(HostViewSignals::onURIChanged), this);
    g_signal_connect(_view, "user-message-received", G_CALLBACK(HostViewSignals::onUserMessage), this);
    g_signal_connect(_view, "web-process-terminated", G_CALLBACK(HostViewSignals::onWebProcessTerminated), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(_view), "changed",
                     G_CALLBACK(HostViewSignals::onHistoryChanged), this);
    setBackground(_transparent);
    _scripts.setView(_view, _cancellable);
    _loads.setView(_view, _context);
}

void HostView::close()
{
    if (!_view)
        return;
    _scripts.setView(nullptr, nullptr);
    _loads.setView(nullptr, nullptr);
    g_signal_handlers_disconnect_by_data(_view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(_view), this);
    if (_stateSource)
        g_source_remove(_stateSource);
    _stateSource = 0;
    for (auto& asked : _asked) {
        webkit_policy_decision_ignore(asked.second);
        g_object_unref(asked.second);
    }
    _asked.clear();
    g_cancellable_cancel(_cancellable);
    g_object_unref(_cancellable);
    _cancellable = nullptr;
    webkit_web_view_stop_loading(_view);
    // Ended at once, even one busy in a script that never returns.
    webkit_web_view_terminate_web_process(_view);
    g_object_unref(_view);
    g_object_unref(_context);
    _view = nullptr;
    _context = nullptr;
}

void HostView::handle(WebHostMessage& message)
{
    if (!handleView(message) && !handleLoad(message))
        handlePage(message);
}

bool HostView::handleView(WebHostMessage& message)
{
    switch (message.kind) {
    case WebHostKind::Start:
        start(static_cast<unsigned>(std::min<std::uint64_t>(message.u[0], 1u << 20)),
              static_cast<WebHostBudgetClock>(std::min<std::uint64_t>(message.u[1], 2)));
        return true;
    case WebHostKind::Settings:
        _scripts.setTimeout(message.f[0]);
        _loads.setCleanTimeout(message.f[1]);
        return true;
    case WebHostKind::Folders:
        _folders.clear();
        for (std::string& folder : message.list)
            if (!folder.empty() && folder.front() == '/')
                _folders.push_back(std::move(folder));
        sendFoldersToGuard(false);
        return true;
    case WebHostKind::Scheme:
        _jsScheme = message.s[0];
        return true;
    case WebHostKind::Size:
        setSize(message.u[0], message.u[1], message.f[0]);
        return true;
    case WebHostKind::Buffers: {
        std::vector<int> files;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(message.u[1], 64));
        if (!_channel.takeFiles(count, files) ||
            !_pictures.setBuffers(message.u[0],
                                  static_cast<std::size_t>(std::min<std::uint64_t>(message.u[2], 1 << 20)),
                                  static_cast<std::size_t>(std::min<std::uint64_t>(message.u[3], 1 << 20)), files))
            _channel.log("WebViewLinux: the view's picture buffers could not be used; pictures wait for others");
        return true;
    }
    case WebHostKind::Release:
        _pictures.release(message.u[0], message.u[1]);
        return true;
    case WebHostKind::Visible:
        setVisible(message.u[0] != 0);
        return true;
    case WebHostKind::Background:
        setBackground(message.u[0] != 0);
        return true;
    default:
        return false;
    }
}

bool HostView::handleLoad(const WebHostMessage& message)
{
    switch (message.kind) {
    case WebHostKind::LoadURL:
        loadURL(message.s[0], message.u[0] != 0);
        return true;
    case WebHostKind::LoadData:
        loadData(message.s[0], message.s[1], message.s[2], message.s[3]);
        return true;
    case WebHostKind::Stop:
        _loads.stop();
        return true;
    case WebHostKind::Reload:
        _loads.history(HostLoads::Kind::Reload);
        return true;
    case WebHostKind::Back:
        _loads.history(HostLoads::Kind::Back);
        return true;
    case WebHostKind::Forward:
        _loads.history(HostLoads::Kind::Forward);
        return true;
    case WebHostKind::Answer:
        if (!_loads.answer(message.u[0], message.u[1] != 0))
            answer(message.u[0], message.u[1] != 0);
        return true;
    default:
        return false;
    }
}

void HostView::handlePage(WebHostMessage& message)
{
    switch (message.kind) {
    case WebHostKind::Script:
        _scripts.run(message.u[0], message.f[0], std::move(message.s[0]));
        break;
    case WebHostKind::Touch:
        touch(message.u[0], message.u[1], message.f[0], message.f[1]);
        break;
    case WebHostKind::Ping: {
        WebHostMessage pong;
        pong.kind = WebHostKind::Pong;
        pong.u[0] = message.u[0];
        pong.u[1] = _navigationsAsked;
        _channel.send(pong);
        break;
    }
    default:
        break;
    }
}

std::chrono::steady_clock::time_point HostView::budgetNow()
{
    if (_clock == WebHostBudgetClock::Steady)
        return std::chrono::steady_clock::now();
    if (_clock == WebHostBudgetClock::SecondPerReading)
        _clockSeconds += 1.0;
    return std::chrono::steady_clock::time_point() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(_clockSeconds));
}

void HostView::sendFoldersToGuard(bool always)
{
    if (!_context)
        return;
    if (!always && _guardTold && _folders == _guardFolders && _dataLoadBase == _guardStringBase)
        return;
    _guardTold = true;
    _guardFolders = _folders;
    _guardStringBase = _dataLoadBase;
    auto variant = [this] {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
        for (const std::string& folder : _guardFolders)
            g_variant_builder_add(&builder, "s", folder.c_str());
        return g_variant_new("(@ass)", g_variant_builder_end(&builder), _guardStringBase.c_str());
    };
    // Processes started later get them at their start, running ones
    // before the next load.
    webkit_web_context_set_web_extensions_initialization_user_data(_context, variant());
    webkit_web_context_send_message_to_all_extensions(_context, webkit_user_message_new("resource-folders", variant()));
}

bool HostView::reachable(const std::string& url, std::string& why)
{
    // The base of a page given as a string is the game's page, which the
    // engine does not read, unless something outside is there. Once for
    // each load of such a page; a later navigation to the base (a frame of
    // ".") is any other file URL's, and a folder is no page.
    if (url == _dataLoadBase && _dataLoadBasePending) {
        _dataLoadBasePending = false;
        if (!webviewStringBaseReachable(url, _folders)) {
            why = "the page's base leads outside the resource search paths";
            return false;
        }
        return true;
    }
    if (!webviewFileReachable(url, _folders)) {
        why = url == _dataLoadBase ? "the page's base leads outside the resource search paths or is a folder"
                                   : "files are reached only inside the resource search paths, and no folder is shown";
        return false;
    }
    return true;
}

void HostView::noteURL()
{
    const char* uri = _view ? webkit_web_view_get_uri(_view) : nullptr;
    const std::size_t length = uri ? std::strlen(uri) : 0;
    if (length <= WebHostProtocol::kMaxURLBytes) {
        _pageURL.assign(uri ? uri : "", length);
        return;
    }
    // A load under way names it (a redirect, refused as its navigation is
    // decided): the page shown stays as it is.
    if (!_loads.engineNamesShown())
        return;
    // A fragment or a history entry set in place: the engine holds it here,
    // the game never gets it.
    stopPage("its URL passed its bound (" + std::to_string(length) + " bytes, more than " +
             std::to_string(WebHostProtocol::kMaxURLBytes) + ")");
}

void HostView::sendStateSoon()
{
    if (_stateSource)
        return;
    _stateSource = g_timeout_add(
        kStateMilliseconds,
        [](gpointer data) -> gboolean {
            auto* view = static_cast<HostView*>(data);
            view->_stateSource = 0;
            view->sendState();
            return G_SOURCE_REMOVE;
        },
        this);
}

void HostView::sendState()
{
    if (_stateSource) {
        g_source_remove(_stateSource);
        _stateSource = 0;
    }
    WebHostMessage state;
    state.kind = WebHostKind::State;
    state.s[0] = _pageURL;
    state.u[0] = _loads.entryBeside(-1) ? 1 : 0;
    state.u[1] = _loads.entryBeside(1) ? 1 : 0;
    _channel.send(state);
}

std::uint64_t HostView::askGame(const std::string& url)
{
    const std::uint64_t id = _nextAsk++;
    WebHostMessage ask;
    ask.kind = WebHostKind::Ask;
    ask.u[0] = id;
    ask.s[0] = url;
    _channel.send(ask);
    return id;
}

void HostView::sendURL(WebHostKind kind, const std::string& url)
{
    WebHostMessage message;
    message.kind = kind;
    // Every URL that reaches here passed the bound; one that did not is
    // named by the page's.
    message.s[0] = url.size() <= WebHostProtocol::kMaxURLBytes ? url : _pageURL;
    _channel.send(message);
}

void HostView::loadURL(const std::string& url, bool skipCache)
{
    if (!_view)
        return;
    std::string why;
    if (!webviewFileReachable(url, _folders))
        why = "files are reached only inside the resource search paths, and no folder is shown";
    HostLoads::Request request;
    request.url = url;
    request.skipCache = skipCache;
    _loads.load(std::move(request), why);
}

void HostView::loadData(const std::string& data, const std::string& type, const std::string& encoding,
                        const std::string& base)
{
    if (!_view)
        return;
    std::string why;
    if (!webviewStringBaseReachable(base, _folders))
        why = "the page's base leads outside the resource search paths";
    HostLoads::Request request;
    request.kind = HostLoads::Kind::Data;
    request.url = base;
    request.data = std::make_shared<const std::string>(data);
    request.type = type;
    request.encoding = encoding;
    _loads.load(std::move(request), why);
}

void HostView::prepareLoad(const HostLoads::Request& request)
{
    switch (request.kind) {
    case HostLoads::Kind::URL:
    case HostLoads::Kind::Data:
    case HostLoads::Kind::Reload:
        if (request.data) {
            // The page comes from the game, not from a file at its base
            // URL: the navigation to the base is let through whether it is
            // reachable or not, once; the guard lets the page's own request
            // for its base through once for each time it is told.
            _dataLoadBase = request.url;
            _dataLoadBasePending = true;
            sendFoldersToGuard(true);
        } else {
            _dataLoadBase.clear();
            _dataLoadBasePending = false;
            sendFoldersToGuard(false);
        }
        break;
    case HostLoads::Kind::Back:
    case HostLoads::Kind::Forward:
        break;
    }
    _scripts.pageComing();
}

void HostView::leavePage()
{
    if (!_view)
        return;
    // The engine lets go of everything it kept for the page only with its
    // web process; its budgets go with it.
    webkit_web_view_terminate_web_process(_view);
    _scripts.processGone(false);
    _navigationBudget.reset();
    _textBudget.reset();
}

void HostView::answer(std::uint64_t id, bool allowed)
{
    const auto found = _asked.find(id);
    if (found == _asked.end())
        return;
    WebKitPolicyDecision* decision = found->second;
    _asked.erase(found);
    // The page being left by a load of the game's is not followed, even
    // where it asked before the load came.
    if (allowed && !_loads.stopping() && !_loads.leavingPage())
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
}

void HostView::setVisible(bool visible)
{
    _visible = visible;
    if (!_pictures.backend())
        return;
    // A hidden page stops painting frames.
    if (visible)
        wpe_view_backend_add_activity_state(_pictures.backend(), wpe_view_activity_state_visible);
    else
        wpe_view_backend_remove_activity_state(_pictures.backend(), wpe_view_activity_state_visible);
}

void HostView::setBackground(bool transparent)
{
    _transparent = transparent;
    if (!_view)
        return;
    WebKitColor colour = transparent ? WebKitColor{0.0, 0.0, 0.0, 0.0} : WebKitColor{1.0, 1.0, 1.0, 1.0};
    webkit_web_view_set_background_color(_view, &colour);
}

void HostView::setSize(std::uint64_t width, std::uint64_t height, double scale)
{
    const int w = static_cast<int>(std::clamp<std::uint64_t>(width, 1, kMaxPageSide));
    const int h = static_cast<int>(std::clamp<std::uint64_t>(height, 1, kMaxPageSide));
    const float s = std::isfinite(scale) && scale > 0.0 && scale <= 16.0 ? static_cast<float>(scale) : 1.0f;
    const bool resized = w != _pageWidth || h != _pageHeight;
    const bool rescaled = s != _pageScale;
    _pageWidth = w;
    _pageHeight = h;
    _pageScale = s;
    if (!_pictures.backend())
        return;
    if (rescaled)
        wpe_view_backend_dispatch_set_device_scale_factor(_pictures.backend(), s);
    if (resized)
        wpe_view_backend_dispatch_set_size(_pictures.backend(), static_cast<std::uint32_t>(w),
                                           static_cast<std::uint32_t>(h));
}

void HostView::touch(std::uint64_t phase, std::uint64_t finger, double x, double y)
{
    if (!_pictures.backend() || phase > 3 || finger > 1000000 || !std::isfinite(x) || !std::isfinite(y))
        return;
    const int id = static_cast<int>(finger);
    auto found = std::find_if(_touches.begin(), _touches.end(), [id](const auto& t) { return t.id == id; });
    wpe_input_touch_event_type type = wpe_input_touch_event_type_motion;
    if (phase == 0) {
        if (found == _touches.end()) {
            if (_touches.size() >= kMaxTouches)
                return;
            _touches.push_back(wpe_input_touch_event_raw{});
            found = _touches.end() - 1;
        }
        type = wpe_input_touch_event_type_down;
    } else if (found == _touches.end()) {
        return;
    } else if (phase != 1) {
        type = wpe_input_touch_event_type_up;
    }
    // Touch positions go to the engine in device pixels.
    const double most = static_cast<double>(kMaxPageSide) * 16.0;
    const std::uint32_t time = eventTime();
    *found = wpe_input_touch_event_raw{type, time, id,
                                       static_cast<std::int32_t>(std::lround(std::clamp(x * _pageScale, -most, most))),
                                       static_cast<std::int32_t>(std::lround(std::clamp(y * _pageScale, -most, most)))};
    wpe_input_touch_event event{};
    event.touchpoints = _touches.data();
    event.touchpoints_length = _touches.size();
    event.type = type;
    event.id = id;
    event.time = time;
    wpe_view_backend_dispatch_touch_event(_pictures.backend(), &event);
    if (type == wpe_input_touch_event_type_up)
        _touches.erase(found);
}

void HostView::processHeard()
{
    _scripts.processHeard();
}

void HostView::stopPage(const std::string& why)
{
    if (_loads.stopping() || !_view)
        return;
    _loads.pageStopping();
    _channel.log("WebViewLinux: the page '%s' was stopped: %s; the next load starts another web process",
                 pageText(shownURL()).c_str(), why.c_str());
    // Ended once the engine's signal is over, ahead of the page's further
    // navigations (which would keep an idle call waiting).
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            HostView& view = *static_cast<HostView*>(data);
            if (!view._view)
                return G_SOURCE_REMOVE;
            // The engine lets go of everything it kept for the page only
            // with its web process.
            webkit_web_view_terminate_web_process(view._view);
            view.pageProcessGone();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void HostView::toldToEnd(int signal)
{
    if (_endSignal)
        return;
    _endSignal = signal;
    const char* name = ::sigabbrev_np(signal);
    _channel.log("WebViewLinux: the page '%s' ends: the web view's host was told to end (SIG%s)",
                 pageText(shownURL()).c_str(), name ? name : "?");
}

void HostView::logRefusal(const std::string& url, const std::string& why)
{
    // A page can refuse itself navigations as fast as it likes: one line a
    // second for each reason, with the count.
    _refusals.write(why, "WebViewLinux: a navigation to '" + pageText(url) + "' is refused: " + why);
}

void HostView::pageProcessGone()
{
    // The next load starts a process of its own.
    _scripts.processGone(true);
    _navigationBudget.reset();
    _textBudget.reset();
    // The page (or the load under way) is gone with its process; a load
    // the game asked for that was leaving it goes on in a fresh one.
    _loads.processGone();
}

} // namespace e2d
