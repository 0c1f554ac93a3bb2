#include "platform/linux/webview-host/HostLoads.h"

#include "base/StringUtils.h"
#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview-host/PagePing.h"
#include "platform/linux/webview/WebHostProtocol.h"
#include "platform/linux/webview/WebNavigationRules.h"

#include <libsoup/soup.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace e2d {

namespace {

std::string pageText(const std::string& text)
{
    return StringUtils::forLog(text, 512);
}

// The site a URL belongs to, as the engine tells sites apart when it picks
// the web process of a navigation: WebKit swaps a page's process on a
// navigation to another site (its process swap on navigation, on by default
// in WPE WebKit 2.38; the choice is its UI process's, in the process pool),
// and a site there is a URL's registrable domain, which its libsoup builds
// read from libsoup's public-suffix list (soup_tld_get_base_domain), as here.
// A host with none (an address, a single name) is its own site; URLs
// without a host (files, a page given as a string at a file base) share the
// empty one.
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

// Whether the view's history holds `entry` (a page may have cut it off
// since the game asked).
bool historyHolds(WebKitWebView* view, WebKitBackForwardListItem* entry)
{
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    if (webkit_back_forward_list_get_current_item(list) == entry)
        return true;
    bool held = false;
    for (GList* (*side)(WebKitBackForwardList*) :
         {&webkit_back_forward_list_get_back_list, &webkit_back_forward_list_get_forward_list}) {
        GList* items = side(list);
        held = held || g_list_find(items, entry) != nullptr;
        g_list_free(items);
    }
    return held;
}

// An entry of the view's history, held for as long as the pointer lives.
std::shared_ptr<WebKitBackForwardListItem> heldEntry(WebKitBackForwardListItem* entry)
{
    return std::shared_ptr<WebKitBackForwardListItem>(static_cast<WebKitBackForwardListItem*>(g_object_ref(entry)),
                                                      [](WebKitBackForwardListItem* held) { g_object_unref(held); });
}

// A URL's origin: its scheme, host and port (its scheme alone where it has
// no host part). Not its site (siteOf), which leaves the scheme and port out.
std::string originOf(const char* uri)
{
    const std::string url = uri ? uri : "";
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url.substr(0, url.find(':'));
    return url.substr(0, url.find('/', scheme + 3));
}

WebKitBackForwardListItem* currentEntry(WebKitWebView* view)
{
    return webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
}

} // namespace

// A load of the game's, from its asking to its report.
struct HostLoads::Load {
    Request request;
    State state = State::Asking;
    // The should-start question asked before the engine is given it.
    std::uint64_t askId = 0;
    // The URL as the engine names the load once given (empty before).
    std::string engineURL;
    int attempts = 0;
    // A URL load decided: the view's history changed since (a load done in
    // place adds an entry).
    bool historyMoved = false;
    // A move: the engine's history is at its entry, and whether the main
    // frame's navigation (one naming the entry) was let through, which
    // must start.
    bool atEntry = false;
    bool documentDecided = false;
    // A reload sent to the page shown's entry as a step is: where the step
    // is done in place, the engine is then asked to reload the entry.
    bool reloadsAtEntry = false;
    guint timer = 0;
    double timeout = 0;
    // A redirect waiting for the game's answer.
    WebKitPolicyDecision* redirect = nullptr;
    std::uint64_t redirectAsk = 0;

    bool isMove() const { return request.kind == Kind::Back || request.kind == Kind::Forward; }
    // Whether the engine was sent to the request's entry of its history.
    bool steps() const { return isMove() || reloadsAtEntry; }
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

// A load of the main frame the engine runs, from its start to its finish or
// failure, and whose it is.
struct HostLoads::Run {
    Owner owner = Owner::Nobody;
    // As the engine names it at its start and redirects.
    std::string url;
    bool committed = false;
};

HostLoads::HostLoads(HostChannel& channel, Hooks hooks)
    : _channel(channel), _hooks(std::move(hooks)),
      _pageFailures([this](const std::string& line) { _channel.log("%s", line.c_str()); }, "loads the page made failed")
{
}

HostLoads::~HostLoads()
{
    setView(nullptr, nullptr);
    _self.reset();
}

void HostLoads::setView(WebKitWebView* view, WebKitWebContext* context)
{
    if (!view) {
        end(false, std::string());
        _run.reset();
        _shownEntry.reset();
    }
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
    _load = std::make_unique<Load>();
    Load& load = *_load;
    load.request = std::move(request);
    if (!why.empty()) {
        end(true, why);
        return;
    }
    load.timeout = load.request.skipCache ? _cleanTimeout : _cleanTimeout * kTimeoutFactorOfOtherLoads;
    load.timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(load.timeout * 1000.0)),
                                    &HostLoads::onTimeout, this, nullptr);
    // Asked before the engine is given it: the engine's decision for it is
    // then made at once, leaving the page being left no time to cancel it.
    load.askId = _hooks.ask(load.request.url);
}

void HostLoads::history(Kind kind)
{
    if (!_view)
        return;
    Request request;
    request.kind = kind;
    if (kind == Kind::Reload) {
        if (_shown.empty())
            return;
        // A page given as a string is given again: the engine would reload
        // what is at its base, and a fresh process has nothing of it.
        if (_shownString) {
            request = *_shownString;
            request.kind = Kind::Reload;
        } else {
            request.url = _shown;
            // Its entry, gone to when the engine's reload would go elsewhere
            // (see giveEngine).
            request.entry = _shownEntry;
        }
        load(std::move(request));
        return;
    }
    WebKitBackForwardListItem* item = entryBeside(kind == Kind::Back ? -1 : 1);
    const char* uri = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
    if (!uri || !*uri || std::strlen(uri) > WebHostProtocol::kMaxURLBytes)
        return;
    request.url = uri;
    // The entry itself, not the one before or after the current one when it
    // starts: a start again would go one further each time.
    request.entry = heldEntry(item);
    load(std::move(request));
}

WebKitBackForwardListItem* HostLoads::entryBeside(int offset) const
{
    if (!_view)
        return nullptr;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(_view);
    // The engine makes a step's entry its current one as the step starts,
    // and a step to another site given up before its page came (stopped, or
    // given way to a load then stopped) leaves it there, the page shown at
    // another. With no load of the game's under way and the current entry of
    // another origin than the page shown's, a step then goes from the page
    // shown's entry while the history holds it. (A step in the document
    // shown, of its origin, is done as the page's process gets it.)
    WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
    int at = 0;
    if (!_load && _shownEntry && current && current != _shownEntry.get() &&
        originOf(webkit_back_forward_list_item_get_uri(current)) !=
            originOf(webkit_back_forward_list_item_get_uri(_shownEntry.get()))) {
        const int length = static_cast<int>(webkit_back_forward_list_get_length(list));
        for (int i = -length; i <= length && at == 0; ++i)
            if (i != 0 && webkit_back_forward_list_get_nth_item(list, i) == _shownEntry.get())
                at = i;
    }
    return webkit_back_forward_list_get_nth_item(list, at + offset);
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
        if (allowed) {
            issue();
            return true;
        }
        end(false, std::string());
        // A load given up that the engine still runs would show its page
        // in the place of the one shown.
        if (!_givenUpDecided.empty() || (_run && _run->owner == Owner::Nobody && !_run->committed))
            webkit_web_view_stop_loading(_view);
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
    if (load.request.entry && !historyHolds(_view, load.request.entry.get())) {
        end(true, "its entry is no longer in the view's history");
        return;
    }
    ++load.attempts;
    _hooks.prepare(load.request);
    // What the engine still says of a load under way is not the game's.
    if (_run)
        _run->owner = Owner::Nobody;
    // A load given up after its navigation was let through may still start.
    const bool givenUpComing = !_givenUpDecided.empty();
    load.state = State::Issued;
    load.historyMoved = false;
    load.atEntry = false;
    load.documentDecided = false;
    load.reloadsAtEntry = false;
    // A load given up that the engine still runs is stopped first: left
    // to end as the engine gets to it, it could take the place of this one,
    // or its end put the engine's history back where it began.
    const bool settled = engineNamesShown() && !givenUpComing;
    if (!settled)
        webkit_web_view_stop_loading(_view);
    // The engine names the load it is given at once (and says so), but for
    // a reload of a page given by URL, which goes to the page shown while
    // the engine may still name the load given up.
    _requestPending = true;
    giveEngine(load.request, settled);
    load.engineURL = load.request.kind == Kind::Reload && !load.request.data ? load.request.url : engineURL();
    ++_confirmations;
    // Sent to the entry its history is at already, the engine may say
    // nothing of it (no move in its history, nothing loaded): the page's
    // process tells what it did.
    if (load.reloadsAtEntry && currentEntry(_view) == load.request.entry.get())
        confirmSoon();
}

void HostLoads::giveEngine(const Request& request, bool settled)
{
    // The engine lets the main frame go to a data: URL only when its own
    // loads are asked for one; the game's step to such an entry, or its
    // reload, is as much the game's asking.
    allowDataPages(request.kind != Kind::URL && request.kind != Kind::Data && webviewSchemeOf(request.url) == "data");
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
    case Kind::Data:
    case Kind::Reload:
        if (request.data) {
            GBytes* bytes = g_bytes_new(request.data->data(), request.data->size());
            webkit_web_view_load_bytes(_view, bytes, request.type.empty() ? nullptr : request.type.c_str(),
                                       request.encoding.empty() ? nullptr : request.encoding.c_str(),
                                       request.url.c_str());
            g_bytes_unref(bytes);
        } else if (request.entry &&
                   (!settled || currentEntry(_view) != request.entry.get() || engineURL() != request.url)) {
            // The engine reloads the page its web process shows when it gets
            // to it: where a load given up may show its page first (its stop
            // can come too late, or came before this), or the engine's
            // history is elsewhere (a step given up before its page came
            // left it at its entry, a load given up showed its page
            // meanwhile), the page shown's entry is gone to, which puts the
            // history back where it is. Gone to in place (an entry of the
            // document shown), the entry is then reloaded (confirmed).
            _load->reloadsAtEntry = true;
            webkit_web_view_go_to_back_forward_list_item(_view, request.entry.get());
        } else {
            webkit_web_view_reload(_view);
        }
        break;
    case Kind::Back:
    case Kind::Forward:
        // The engine's own step back or forward passes over entries a page
        // made without the user's doing; the game's moves one.
        webkit_web_view_go_to_back_forward_list_item(_view, request.entry.get());
        break;
    }
}

void HostLoads::allowDataPages(bool allowed)
{
    WebKitSettings* settings = webkit_web_view_get_settings(_view);
    if (static_cast<bool>(webkit_settings_get_allow_top_navigation_to_data_urls(settings)) != allowed)
        webkit_settings_set_allow_top_navigation_to_data_urls(settings, allowed);
}

void HostLoads::navigationAsked(const char* url)
{
    // The engine names the request it was given until it asks about a
    // navigation of another URL.
    if (_requestPending && (!url || engineURL() != url))
        _requestPending = false;
}

HostLoads::Navigation HostLoads::classify(const std::string& url, bool historyMove, bool redirect)
{
    if (!_load) {
        // A load given up before the engine got to it, or a redirect of
        // one under way: not the page's.
        const auto givenUp = std::find(_givenUp.begin(), _givenUp.end(), url);
        if (givenUp != _givenUp.end()) {
            _givenUp.erase(givenUp);
            return Navigation::Left;
        }
        return redirect && !(_run && _run->owner == Owner::Page) ? Navigation::Left : Navigation::Other;
    }
    Load& load = *_load;
    if (_restartSource)
        return Navigation::Left;
    switch (load.state) {
    case State::Asking:
        return Navigation::Left;
    case State::Issued:
    case State::Decided:
        // A move's navigations are the engine's steps through its history:
        // the document's, or those of the frames that differ. A web process
        // with no page yet (a fresh one) is sent to the entry by a
        // navigation of no kind, naming it; where a page is, one of no kind
        // is that page's, whatever its URL.
        if (load.steps())
            return historyMove || (_noPage && url == load.request.url) ? Navigation::TheLoad : Navigation::Left;
        if (load.state != State::Issued || redirect)
            return Navigation::Left;
        // The engine's reload goes to the URL its page has when its process
        // gets to it: one the page shown moved to in place meanwhile.
        if (url != load.engineURL && load.request.kind == Kind::Reload && !load.request.data && url == engineURL())
            load.engineURL = url;
        return url == load.engineURL ? Navigation::TheLoad : Navigation::Left;
    case State::Started:
        if (load.redirect) {
            // The page being left's navigation has ended the engine's wait
            // for the redirect's decision.
            restart("a navigation of the page being left came while its redirect was decided", true);
            return Navigation::Left;
        }
        return redirect ? Navigation::Redirect : Navigation::Left;
    case State::Committed:
        break;
    }
    return Navigation::Other;
}

void HostLoads::use(WebKitPolicyDecision* decision, const std::string& url)
{
    webkit_policy_decision_use(decision);
    if (!_load || (_load->state != State::Issued && _load->state != State::Decided))
        return;
    Load& load = *_load;
    if (load.steps() && url == load.request.url)
        load.documentDecided = true;
    if (!load.steps())
        load.historyMoved = false;
    load.state = State::Decided;
    confirmSoon();
}

bool HostLoads::answerTells() const
{
    // The first page of a view comes in the process started for it. The
    // engine keeps a navigation to a data: URL in the process of the page
    // it leaves, whatever that page's site (such a URL belongs to none),
    // where that page can stop it as any other of its site.
    const Load& load = *_load;
    const std::string& url = load.isMove() ? load.request.url : load.engineURL;
    return _shown.empty() || webviewSchemeOf(url) == "data" || siteOf(_shown) == siteOf(url);
}

void HostLoads::confirmSoon()
{
    if (!_load || !_view || !answerTells())
        return;
    // The decision goes to the page's process before this message does,
    // and the engine's word of the load's start, or of the engine going
    // there in place, comes back before the answer. No answer (the process
    // ended): its end says what comes next.
    const std::uint64_t confirmation = ++_confirmations;
    PagePing::send(_view, nullptr, [loads = std::weak_ptr<HostLoads*>(_self), confirmation](bool answered, long) {
        const auto alive = loads.lock();
        if (answered && alive)
            (*alive)->confirmed(confirmation);
    });
}

void HostLoads::confirmed(std::uint64_t confirmation)
{
    if (!_load || !_view || confirmation != _confirmations || _restartSource)
        return;
    const Load& load = *_load;
    // A reload sent to the entry the history was at already, where the
    // engine did nothing or went there in place.
    if (load.state == State::Issued && load.reloadsAtEntry && currentEntry(_view) == load.request.entry.get()) {
        reloadInPlace();
        return;
    }
    // Started, or waiting for the game's answer to a redirect.
    if (load.state != State::Decided || load.redirect)
        return;
    if (doneInPlace()) {
        if (load.reloadsAtEntry)
            reloadInPlace();
        else
            finishInPlace();
        return;
    }
    restart("the page being left stopped it before it started", true);
}

bool HostLoads::doneInPlace() const
{
    const Load& load = *_load;
    if (load.steps())
        return load.atEntry && !load.documentDecided;
    // A fragment of the page shown, an entry of its own: the engine's
    // history holds the load's URL as its current entry.
    if (!load.historyMoved)
        return false;
    WebKitBackForwardListItem* current = currentEntry(_view);
    const char* uri = current ? webkit_back_forward_list_item_get_uri(current) : nullptr;
    return uri && load.engineURL == uri;
}

void HostLoads::reloadInPlace()
{
    // The page shown is at its entry again, in the document the engine
    // went there in: that document is what is reloaded.
    Load& load = *_load;
    load.reloadsAtEntry = false;
    load.atEntry = false;
    load.state = State::Issued;
    _requestPending = true;
    webkit_web_view_reload(_view);
    load.engineURL = engineURL();
    ++_confirmations;
}

void HostLoads::finishInPlace()
{
    const std::string url = _load->isMove() ? _load->request.url : _load->engineURL;
    _shown = url;
    _requestPending = false;
    noteShownEntry();
    // Its page is there: no start of it is to come.
    _load->state = State::Committed;
    end(false, std::string());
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

void HostLoads::responseDropped(const std::string& url)
{
    _droppedResponse = url;
}

bool HostLoads::redirectPastBound(bool redirect, std::size_t length)
{
    if (!redirect || !_load || _load->state != State::Started || !_run || _run->owner != Owner::Game)
        return false;
    const std::string url = _load->url();
    endRun(false, url,
           "it was redirected to a URL of " + std::to_string(length) + " bytes, more than " +
               std::to_string(WebHostProtocol::kMaxURLBytes));
    return true;
}

bool HostLoads::startsGivenUp() const
{
    // The engine names the load it starts, but where it was given a request
    // since and has not decided it: a load given up after its decision
    // starts naming it, or the request given up after it.
    const std::string named = engineURL();
    return !named.empty() &&
           (named == _givenUpDecided || std::find(_givenUp.begin(), _givenUp.end(), named) != _givenUp.end());
}

void HostLoads::started()
{
    _requestPending = false;
    if (_run && _run->owner == Owner::Game && _load) {
        // Another load of the main frame took the place of the game's
        // without a word of its end.
        if (_run->committed)
            endRun(false, _shown, "another load of the page took its place before it finished");
        else
            restart("another load of the page took its place", true);
    }
    Owner owner = Owner::Nobody;
    if (_load && _load->state == State::Decided && !_restartSource) {
        owner = Owner::Game;
        _load->state = State::Started;
    } else if (!startsGivenUp() && (!_load || _load->state == State::Asking || _load->state == State::Committed)) {
        owner = Owner::Page;
    }
    _run = std::make_unique<Run>();
    _run->owner = owner;
    _run->url = engineURL();
}

void HostLoads::redirected()
{
    // One past the URL bound is its navigation's to refuse.
    const std::string url = engineURL();
    if (_run && !_requestPending && !url.empty())
        _run->url = url;
}

void HostLoads::committed()
{
    if (!_run)
        return;
    Run& run = *_run;
    run.committed = true;
    _noPage = false;
    _givenUpDecided.clear();
    const std::string named = _requestPending ? std::string() : engineURL();
    const std::string url = named.empty() ? run.url : named;
    _shown = url;
    _shownString.reset();
    if (run.owner == Owner::Game && _load && _load->request.data)
        _shownString = std::make_shared<const Request>(_load->request);
    // A load the engine refused on its own (a blocked port) commits an
    // empty page in its place: a failure, not a page.
    const std::string scheme = webviewSchemeOf(run.url);
    if (url == "about:blank" && !scheme.empty() && scheme != "about") {
        const std::string why = "the browser engine refused it (" + refusalReason(run.url) + ")";
        const std::unique_ptr<Run> refused = std::move(_run);
        if (refused->owner == Owner::Game)
            endRun(false, refused->url, why);
        else if (refused->owner == Owner::Page && !leavingPage() && !_stopping) {
            logPageFailure(refused->url, why);
            _hooks.report(false, refused->url);
        }
        return;
    }
    noteShownEntry();
    if (run.owner == Owner::Game && _load)
        _load->state = State::Committed;
}

void HostLoads::finished()
{
    const std::unique_ptr<Run> run = std::move(_run);
    if (!run || _stopping)
        return;
    if (run->owner == Owner::Game && _load)
        endRun(true, _shown);
    else if (run->owner == Owner::Page && !leavingPage())
        _hooks.report(true, _shown);
}

void HostLoads::failed(bool provisional, const char* url, const GError* error)
{
    const bool interrupted = error && error->domain == WEBKIT_POLICY_ERROR &&
                             error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
    // A refusal the game made is no failure of the page; a response dropped
    // because it is no page is.
    const bool refused = interrupted && !(url && _droppedResponse == url);
    _droppedResponse.clear();
    const bool cancelled =
        refused || (error && error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED);
    const std::string why = error ? error->message : "no reason given";
    // The finish the engine ends a failed load with as well is no page's.
    const std::unique_ptr<Run> run = std::move(_run);
    const std::string failing = url ? url : run ? run->url : std::string();
    if (_stopping || failing.empty())
        return;
    if (!run) {
        // The game's load let go of before it started (the engine could not
        // start it where it went).
        if (_load && _load->state == State::Decided && !_restartSource) {
            if (cancelled)
                restart("the page being left cancelled it", true);
            else
                endRun(false, failing, why);
        }
        return;
    }
    switch (run->owner) {
    case Owner::Game:
        if (!_load)
            return;
        if (provisional && cancelled && !run->committed) {
            restart("the page being left cancelled it", true);
            return;
        }
        endRun(false, failing, why);
        return;
    case Owner::Page:
        // A page's own load is reported when it fails before its content.
        if (refused || run->committed || !provisional || leavingPage())
            return;
        logPageFailure(failing, why);
        _hooks.report(false, failing);
        return;
    case Owner::Nobody:
        return;
    }
}

void HostLoads::historyChanged()
{
    noteShownEntry();
    if (!_load || !_view || _restartSource)
        return;
    Load& load = *_load;
    if (load.state == State::Decided)
        load.historyMoved = true;
    if (!load.steps() || load.atEntry || (load.state != State::Issued && load.state != State::Decided))
        return;
    // The engine's history is at the move's entry as its step begins: what
    // the step does (a document's start, its frames', or nothing, in place)
    // the page's process has said once it answers.
    if (currentEntry(_view) != load.request.entry.get()) {
        // A page that came before the step began (a load given up, its stop
        // too late) dropped the entries ahead of it: the engine lets a step
        // to one of them go without a word.
        if (!historyHolds(_view, load.request.entry.get()))
            end(true, "its entry is no longer in the view's history");
        return;
    }
    load.atEntry = true;
    load.state = State::Decided;
    confirmSoon();
}

void HostLoads::uriChanged()
{
    // The page shown moved in place (a fragment, its session history). The
    // engine names none once its process has gone, whose page is still the
    // one its failure names.
    const std::string url = engineURL();
    if (engineNamesShown() && !url.empty())
        _shown = url;
    noteShownEntry();
}

void HostLoads::noteShownEntry()
{
    // The engine's current entry is the page shown's while the engine names
    // that page (not a load on its way) and the entry names it too.
    if (!_view || !engineNamesShown())
        return;
    WebKitBackForwardListItem* current = currentEntry(_view);
    const char* uri = current ? webkit_back_forward_list_item_get_uri(current) : nullptr;
    if (uri && current != _shownEntry.get() && engineURL() == uri)
        _shownEntry = heldEntry(current);
}

void HostLoads::pageStopping()
{
    _stopping = true;
}

void HostLoads::processGone()
{
    _stopping = false;
    _noPage = true;
    _givenUp.clear();
    _givenUpDecided.clear();
    const std::unique_ptr<Run> run = std::move(_run);
    if (_load) {
        if (_restartSource)
            return;
        switch (_load->state) {
        case State::Asking:
            // It comes in a fresh process; the page being left says nothing.
            return;
        case State::Issued:
        case State::Decided:
        case State::Started:
            restart("the web process of the page being left ended", false);
            return;
        case State::Committed:
            endRun(false, _shown, std::string());
            return;
        }
    }
    // The page shown fails, or the page's own load under way.
    const std::string url = run && run->owner == Owner::Page && !run->committed ? run->url : _shown;
    if (!url.empty())
        _hooks.report(false, url);
}

bool HostLoads::leavingPage() const
{
    return _load && _load->state != State::Committed;
}

void HostLoads::restart(const std::string& why, bool endProcess)
{
    Load& load = *_load;
    load.letRedirectGo();
    if (_run && _run->owner == Owner::Game)
        _run->owner = Owner::Nobody;
    if (_restartSource)
        return;
    if (load.attempts >= kMostAttempts) {
        end(true, "its start was cut short " + std::to_string(load.attempts) + " times (the last: " + why + ")");
        return;
    }
    _channel.log("WebViewLinux: the load of '%s' starts again in a fresh web process: %s", pageText(load.url()).c_str(),
                 why.c_str());
    // Nothing is the load's until it is given to the engine again.
    load.state = State::Issued;
    load.engineURL.clear();
    ++_confirmations;
    _restartEndsProcess = endProcess;
    // Once the engine's signal is over, ahead of the page's other tasks.
    _restartSource = g_idle_add_full(G_PRIORITY_HIGH, &HostLoads::onRestart, this, nullptr);
}

gboolean HostLoads::onRestart(gpointer data)
{
    HostLoads& loads = *static_cast<HostLoads*>(data);
    loads._restartSource = 0;
    if (!loads._load || !loads._view)
        return G_SOURCE_REMOVE;
    if (loads._restartEndsProcess) {
        loads._hooks.leavePage();
        loads._noPage = true;
    }
    loads.issue();
    return G_SOURCE_REMOVE;
}

gboolean HostLoads::onTimeout(gpointer data)
{
    auto& loads = *static_cast<HostLoads*>(data);
    if (!loads._load)
        return G_SOURCE_REMOVE;
    Load& load = *loads._load;
    load.timer = 0;
    char why[128];
    if (load.request.skipCache)
        std::snprintf(why, sizeof(why), "no answer within %.1f s (a request that skips cached data)", load.timeout);
    else
        std::snprintf(why, sizeof(why), "it neither finished nor failed within %.1f s", load.timeout);
    loads.end(true, why);
    if (loads._view)
        webkit_web_view_stop_loading(loads._view);
    return G_SOURCE_REMOVE;
}

void HostLoads::end(bool report, const std::string& why)
{
    if (!_load)
        return;
    std::unique_ptr<Load> load = std::move(_load);
    // The engine was given it and has not decided its navigation yet (a
    // step's history may be at its entry already).
    const bool undecided =
        !_restartSource &&
        (load->state == State::Issued || (load->steps() && load->state == State::Decided && !load->documentDecided));
    if (load->timer)
        g_source_remove(load->timer);
    // The page's own navigations get no such leave.
    if (_view)
        allowDataPages(false);
    load->letRedirectGo();
    if (_restartSource) {
        g_source_remove(_restartSource);
        _restartSource = 0;
    }
    // What the engine still says of it is not passed on.
    if (_run && _run->owner == Owner::Game)
        _run->owner = Owner::Nobody;
    if (load->state == State::Decided)
        _givenUpDecided = load->url();
    if (undecided) {
        _givenUp.push_back(load->url());
        if (_givenUp.size() > kGivenUpKept)
            _givenUp.pop_front();
    }
    if (!report)
        return;
    if (!why.empty())
        _channel.log("WebViewLinux: loading '%s' failed: %s", pageText(load->url()).c_str(), why.c_str());
    _hooks.report(false, load->url());
}

void HostLoads::endRun(bool finished, const std::string& url, const std::string& why)
{
    if (!_load)
        return;
    end(false, std::string());
    if (!finished && !why.empty())
        _channel.log("WebViewLinux: loading '%s' failed: %s", pageText(url).c_str(), pageText(why).c_str());
    _hooks.report(finished, url);
}

std::string HostLoads::engineURL() const
{
    // One past the bound is never copied: the view stops its page.
    const char* uri = _view ? webkit_web_view_get_uri(_view) : nullptr;
    return uri && std::strlen(uri) <= WebHostProtocol::kMaxURLBytes ? uri : "";
}

bool HostLoads::engineNamesShown() const
{
    return !_requestPending && !(_run && !_run->committed);
}

void HostLoads::logPageFailure(const std::string& url, const std::string& why)
{
    // A page can fail its own loads as fast as it makes them: a line a
    // second for each reason, with the count.
    _pageFailures.write(why, "WebViewLinux: loading '" + pageText(url) + "' failed: " + pageText(why));
}

std::string HostLoads::refusalReason(const std::string& url)
{
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    const int port = parsed ? g_uri_get_port(parsed) : -1;
    if (parsed)
        g_uri_unref(parsed);
    if (port > 0)
        return "port " + std::to_string(port) + " is blocked";
    return "no reason given";
}

} // namespace e2d
