#include "platform/linux/webview-host/HostLoads.h"

#include "base/StringUtils.h"
#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview-host/PagePing.h"
#include "platform/linux/webview/WebHostProtocol.h"

#include <libsoup/soup.h>
#include <wpe/webkit.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace e2d {

namespace {

std::string pageText(const std::string& text)
{
    return StringUtils::forLog(text, 512);
}

struct Restart {
    HostLoads* loads;
    bool endProcess;
};

// The site a URL belongs to, as the engine tells sites apart: its host's
// registrable domain, the host itself where it has none (an address, a
// single name), empty for URLs without a host.
std::string siteOf(const std::string& url)
{
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return std::string();
    const char* host = g_uri_get_host(parsed);
    std::string site;
    if (host && *host) {
        const char* domain = soup_tld_get_base_domain(host, nullptr);
        gchar* lower = g_ascii_strdown(domain ? domain : host, -1);
        site = lower;
        g_free(lower);
    }
    g_uri_unref(parsed);
    return site;
}

} // namespace

struct HostLoads::Load {
    Request request;
    State state = State::Asking;
    // The should-start question asked before the engine starts it.
    std::uint64_t askId = 0;
    // The URL as the engine names the load once started (empty before).
    std::string engineURL;
    int attempts = 0;
    // Which start given to the engine this is, and the URL of the entry of
    // the view's history shown when its decision was made.
    std::uint64_t issued = 0;
    std::string shownAtDecision;
    guint timer = 0;
    // A redirect waiting for the game's answer.
    WebKitPolicyDecision* redirect = nullptr;
    std::uint64_t redirectAsk = 0;

    const std::string& url() const { return engineURL.empty() ? request.url : engineURL; }
    void letRedirectGo()
    {
        if (!redirect)
            return;
        webkit_policy_decision_ignore(redirect);
        g_object_unref(redirect);
        redirect = nullptr;
        redirectAsk = 0;
    }
};

HostLoads::HostLoads(HostChannel& channel, Hooks hooks) : _channel(channel), _hooks(std::move(hooks)) {}

HostLoads::~HostLoads()
{
    setView(nullptr, nullptr);
    _self.reset();
}

void HostLoads::setView(WebKitWebView* view, WebKitWebContext* context)
{
    if (!view)
        end(false, std::string());
    _view = view;
    _context = context;
}

void HostLoads::setCleanTimeout(double seconds)
{
    _cleanTimeout = seconds > 0.0 && std::isfinite(seconds) ? seconds : kDefaultCleanTimeoutSeconds;
}

void HostLoads::load(Request request, const std::string& why)
{
    if (!_view)
        return;
    end(true, "the next load the game asked for took its place");
    _quiet = false;
    _load = std::make_unique<Load>();
    Load& load = *_load;
    load.request = std::move(request);
    if (!why.empty()) {
        end(true, why);
        return;
    }
    if (load.request.skipCache)
        load.timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(_cleanTimeout * 1000.0)),
                                        &HostLoads::onTimeout, this, nullptr);
    // Asked before the engine starts it: the engine's decision for it is
    // then made at once, leaving the page being left no time to cancel it.
    load.askId = _hooks.ask(load.request.url);
}

void HostLoads::history(Kind kind)
{
    if (!_view)
        return;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(_view);
    WebKitBackForwardListItem* item = kind == Kind::Back      ? webkit_back_forward_list_get_back_item(list)
                                      : kind == Kind::Forward ? webkit_back_forward_list_get_forward_item(list)
                                                              : nullptr;
    const char* uri = kind == Kind::Reload ? webkit_web_view_get_uri(_view)
                      : item               ? webkit_back_forward_list_item_get_uri(item)
                                           : nullptr;
    if (!uri || !*uri || std::strlen(uri) > WebHostProtocol::kMaxURLBytes)
        return;
    Request request;
    request.kind = kind;
    request.url = uri;
    // The entry itself, not the one before or after the current one when it
    // starts: a start again would go one further each time.
    if (item)
        request.entry.reset(static_cast<WebKitBackForwardListItem*>(g_object_ref(item)),
                            [](WebKitBackForwardListItem* entry) { g_object_unref(entry); });
    load(std::move(request));
}

void HostLoads::stop()
{
    end(true, "the game stopped it");
    if (_view)
        webkit_web_view_stop_loading(_view);
}

bool HostLoads::answer(std::uint64_t id, bool allowed)
{
    if (!_load || id == 0)
        return false;
    Load& load = *_load;
    if (id == load.askId && load.state == State::Asking) {
        load.askId = 0;
        if (allowed)
            issue();
        else
            end(false, std::string(), false);
        return true;
    }
    if (id == load.redirectAsk && load.redirect) {
        WebKitPolicyDecision* decision = load.redirect;
        load.redirect = nullptr;
        load.redirectAsk = 0;
        if (allowed) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
            end(false, std::string());
        }
        g_object_unref(decision);
        return true;
    }
    return false;
}

void HostLoads::issue()
{
    Load& load = *_load;
    ++load.attempts;
    _hooks.prepare(load.request);
    const Request& request = load.request;
    // Given to the engine, which names it at once.
    load.state = State::Issued;
    switch (request.kind) {
    case Kind::URL:
        if (request.skipCache) {
            // Nothing kept from earlier loads is used, and the request says
            // so to every cache on its way, as the engine's own reload
            // without cached data does.
            webkit_web_context_clear_cache(_context);
            WebKitURIRequest* uri = webkit_uri_request_new(request.url.c_str());
            if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uri)) {
                soup_message_headers_replace(headers, "Cache-Control", "no-cache");
                soup_message_headers_replace(headers, "Pragma", "no-cache");
            }
            webkit_web_view_load_request(_view, uri);
            g_object_unref(uri);
        } else {
            webkit_web_view_load_uri(_view, request.url.c_str());
        }
        break;
    case Kind::Data: {
        GBytes* bytes = g_bytes_new(request.data.data(), request.data.size());
        webkit_web_view_load_bytes(_view, bytes, request.type.empty() ? nullptr : request.type.c_str(),
                                   request.encoding.empty() ? nullptr : request.encoding.c_str(), request.url.c_str());
        g_bytes_unref(bytes);
        break;
    }
    case Kind::Reload:
        webkit_web_view_reload(_view);
        break;
    case Kind::Back:
    case Kind::Forward:
        // The engine's own step back or forward passes over entries a page
        // made without the user's doing; the game's moves one.
        webkit_web_view_go_to_back_forward_list_item(_view, request.entry.get());
        break;
    }
    // The engine names the load it was given at once.
    const char* uri = webkit_web_view_get_uri(_view);
    load.engineURL = uri ? uri : "";
    load.issued = ++_issued;
}

HostLoads::Navigation HostLoads::classify(const std::string& url, bool redirect)
{
    if (!_load)
        return Navigation::Other;
    Load& load = *_load;
    switch (load.state) {
    case State::Asking:
        return Navigation::Left;
    case State::Issued:
        if (!redirect && !load.engineURL.empty() && url == load.engineURL) {
            load.state = State::Decided;
            return Navigation::TheLoad;
        }
        return Navigation::Left;
    case State::Decided:
        // Its decision may not have reached the page's process yet, where
        // this navigation of the page being left has just ended its wait.
        restart("a navigation of the page being left came while its start was decided");
        return Navigation::Left;
    case State::Started:
        if (load.redirect) {
            restart("a navigation of the page being left came while its redirect was decided");
            return Navigation::Left;
        }
        return redirect ? Navigation::Redirect : Navigation::Left;
    case State::Committed:
        break;
    }
    return Navigation::Other;
}

void HostLoads::use(WebKitPolicyDecision* decision)
{
    if (_load)
        _load->shownAtDecision = shownEntry();
    webkit_policy_decision_use(decision);
    // A page of another site loads in a process of its own, where the page
    // being left cannot stop it; that page's process answers before the
    // other has started.
    if (_load && _load->state == State::Decided &&
        (_load->shownAtDecision.empty() || siteOf(_load->shownAtDecision) == siteOf(_load->engineURL)))
        checkStart();
}

std::string HostLoads::shownEntry() const
{
    WebKitBackForwardListItem* shown =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(_view));
    const char* uri = shown ? webkit_back_forward_list_item_get_uri(shown) : nullptr;
    return uri ? uri : "";
}

void HostLoads::checkStart()
{
    // The decision goes to the page's process before this message does, and
    // the engine's word of the load's start, or of the engine going there
    // in place, comes back before the answer. No answer (the process
    // ended): its end says what comes next.
    PagePing::send(_view, nullptr, [loads = std::weak_ptr<HostLoads*>(_self), issued = _load->issued](bool answered) {
        const auto alive = loads.lock();
        if (answered && alive)
            (*alive)->checkedStart(issued);
    });
}

void HostLoads::checkedStart(std::uint64_t issued)
{
    if (!_load || !_view || _load->issued != issued || _load->state != State::Decided || _restartSource)
        return;
    // Gone there in place while the page still loads (the engine, busy
    // with the page, says nothing else of it).
    const std::string shown = shownEntry();
    if (shown != _load->shownAtDecision && shown == _load->engineURL) {
        finishInPlace();
        return;
    }
    restart("the page being left stopped it");
}

void HostLoads::settled()
{
    if (!_load || !_view || _restartSource || webkit_web_view_is_loading(_view))
        return;
    // Not given to the engine yet (a start again waits for the page's
    // process to end), or started.
    if (_load->engineURL.empty() || (_load->state != State::Issued && _load->state != State::Decided))
        return;
    // The engine went to the load's URL without a start: a load in the
    // document shown. Anything else let it go before it started.
    const char* uri = webkit_web_view_get_uri(_view);
    if (uri && uri == _load->engineURL)
        finishInPlace();
    else
        restart("the engine let it go before it started");
}

void HostLoads::finishInPlace()
{
    const char* uri = webkit_web_view_get_uri(_view);
    const std::string url = uri ? uri : "";
    end(false, std::string(), false);
    _hooks.report(true, url);
}

void HostLoads::ask(WebKitPolicyDecision* decision, const std::string& url)
{
    if (!_load) {
        webkit_policy_decision_ignore(decision);
        return;
    }
    Load& load = *_load;
    load.letRedirectGo();
    g_object_ref(decision);
    load.redirect = decision;
    load.redirectAsk = _hooks.ask(url);
}

void HostLoads::endQuietly()
{
    end(false, std::string());
}

void HostLoads::fail(const std::string& url)
{
    if (!_load)
        return;
    _load->engineURL = url;
    end(true, std::string());
}

void HostLoads::started()
{
    if (!_load)
        _quiet = false;
    else if (_load->state == State::Decided)
        _load->state = State::Started;
}

void HostLoads::committed()
{
    if (_load && _load->state == State::Started)
        _load->state = State::Committed;
}

bool HostLoads::failed(bool cancelled)
{
    if (!_load || _load->state != State::Started || !cancelled)
        return true;
    restart("the page being left cancelled it");
    return false;
}

bool HostLoads::processGone()
{
    if (!_load || _load->state == State::Committed)
        return true;
    // The page being left is gone with its process: the load goes on (or
    // starts again) in a fresh one.
    if (_load->state != State::Asking)
        restart(std::string());
    return false;
}

bool HostLoads::awaitingCommit() const
{
    return _load && _load->state != State::Asking && _load->state != State::Committed;
}

bool HostLoads::takeReport()
{
    if (_load) {
        if (_load->state != State::Started && _load->state != State::Committed)
            return false;
        end(false, std::string(), false);
        return true;
    }
    return !_quiet;
}

void HostLoads::restart(const std::string& why)
{
    Load& load = *_load;
    load.letRedirectGo();
    if (_restartSource)
        return;
    if (load.attempts >= kMostAttempts) {
        end(true, "the page being left cancelled it " + std::to_string(load.attempts) + " times");
        return;
    }
    if (!why.empty())
        _channel.log("WebViewLinux: the load of '%s' starts again in a fresh web process: %s",
                     pageText(load.url()).c_str(), why.c_str());
    // Nothing is the load's until it is given to the engine again.
    load.state = State::Issued;
    load.engineURL.clear();
    const bool endProcess = !why.empty();
    // Once the engine's signal is over, ahead of the page's other tasks.
    _restartSource = g_idle_add_full(G_PRIORITY_HIGH, &HostLoads::onRestart, new Restart{this, endProcess},
                                     [](gpointer data) { delete static_cast<Restart*>(data); });
}

gboolean HostLoads::onRestart(gpointer data)
{
    auto* restart = static_cast<Restart*>(data);
    HostLoads& loads = *restart->loads;
    loads._restartSource = 0;
    if (!loads._load || !loads._view)
        return G_SOURCE_REMOVE;
    if (restart->endProcess)
        loads._hooks.leavePage();
    loads.issue();
    return G_SOURCE_REMOVE;
}

gboolean HostLoads::onTimeout(gpointer data)
{
    auto& loads = *static_cast<HostLoads*>(data);
    if (!loads._load)
        return G_SOURCE_REMOVE;
    loads._load->timer = 0;
    char why[128];
    std::snprintf(why, sizeof(why), "no answer within %.1f s (a request that skips cached data)", loads._cleanTimeout);
    loads.end(true, why);
    if (loads._view)
        webkit_web_view_stop_loading(loads._view);
    return G_SOURCE_REMOVE;
}

void HostLoads::end(bool report, const std::string& why, bool quiet)
{
    if (!_load)
        return;
    std::unique_ptr<Load> load = std::move(_load);
    if (load->timer)
        g_source_remove(load->timer);
    load->letRedirectGo();
    if (_restartSource) {
        g_source_remove(_restartSource);
        _restartSource = 0;
    }
    // What the engine still says of a load it was given is not passed on.
    _quiet = quiet && load->state != State::Asking;
    if (!report)
        return;
    if (!why.empty())
        _channel.log("WebViewLinux: loading '%s' failed: %s", pageText(load->url()).c_str(), why.c_str());
    _hooks.report(false, load->url());
}

} // namespace e2d
