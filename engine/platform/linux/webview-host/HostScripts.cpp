#include "platform/linux/webview-host/HostScripts.h"

#include "base/StringUtils.h"
#include "platform/linux/webview-guard/ScriptRun.h"
#include "platform/linux/webview-host/BrowserProcesses.h"
#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview-host/PagePing.h"
#include "platform/linux/webview/WebHostProtocol.h"

#include <wpe/webkit.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace e2d {

static_assert(WebHostProtocol::kMaxResultCharacters == kGuardMaxScriptResultCharacters,
              "the game and the pages' web processes bound script results alike");

namespace {

std::string pageText(const std::string& text)
{
    return StringUtils::forLog(text, 512);
}

// How often the process watch looks.
constexpr guint kWatchMilliseconds = 100;

} // namespace

// A script waiting for its answer: from the page's web process or, when it
// takes too long, from a timer; whichever is first, once.
struct HostScripts::Pending {
    std::weak_ptr<HostScripts*> owner;
    std::uint64_t id = 0;
    double timeout = kDefaultTimeoutSeconds;
    std::string script;
    bool sent = false;
    bool answered = false;
    bool running = false;
    guint timer = 0;
    std::uint64_t processGeneration = 0;
    // The process named and the commits seen when it was sent
    // (HostScripts::_pingGeneration, _commits).
    std::uint64_t naming = 0;
    std::uint64_t commits = 0;

    // Starts the wait for the web process (`processRuns` false) or the
    // script's own time.
    void startTimer(bool processRuns, const std::shared_ptr<Pending>& self)
    {
        if (answered)
            return;
        if (timer)
            g_source_remove(timer);
        running = processRuns;
        const double seconds = processRuns ? timeout : kProcessStartSeconds;
        timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(seconds * 1000.0)), &onTimer,
                                   new std::shared_ptr<Pending>(self),
                                   [](gpointer data) { delete static_cast<std::shared_ptr<Pending>*>(data); });
    }

    static gboolean onTimer(gpointer data)
    {
        const std::shared_ptr<Pending> p = *static_cast<std::shared_ptr<Pending>*>(data);
        p->timer = 0;
        const auto alive = p->owner.lock();
        if (!alive || p->answered)
            return G_SOURCE_REMOVE;
        HostScripts& scripts = **alive;
        if (p->running) {
            scripts._channel.log("WebViewLinux: a script gave no answer within %.1f s; it answers nothing", p->timeout);
            scripts.answer(*p, false, "no answer within the time allowed");
            // The process is still busy in it: it is ended, unless it has
            // been already.
            if (p->processGeneration == scripts._processGeneration && scripts._processHeard) {
                char why[128];
                std::snprintf(why, sizeof(why),
                              "its web process gave no answer within %.1f s (a script that does "
                              "not return)",
                              p->timeout);
                scripts._stopPage(why);
            }
        } else {
            scripts._channel.log("WebViewLinux: a script's page had no running web process within %u s; it answers "
                                 "nothing",
                                 kProcessStartSeconds);
            scripts.answer(*p, false, "no answer within the time allowed");
        }
        return G_SOURCE_REMOVE;
    }
};

HostScripts::HostScripts(HostChannel& channel, StopPage stopPage, std::function<void()> beforeAnswer)
    : _channel(channel), _stopPage(std::move(stopPage)), _beforeAnswer(std::move(beforeAnswer))
{
    _watch = g_timeout_add(kWatchMilliseconds, &onWatch, this);
}

HostScripts::~HostScripts()
{
    g_source_remove(_watch);
    _self.reset();
}

void HostScripts::setView(WebKitWebView* view, GCancellable* cancellable)
{
    _view = view;
    _cancellable = cancellable;
    if (!view)
        processGone(false);
}

void HostScripts::setTimeout(double seconds)
{
    _timeout = seconds > 0.0 && std::isfinite(seconds) ? seconds : kDefaultTimeoutSeconds;
}

void HostScripts::answer(Pending& pending, bool ok, const std::string& text)
{
    if (pending.answered)
        return;
    pending.answered = true;
    if (pending.timer)
        g_source_remove(pending.timer);
    pending.timer = 0;
    if (_beforeAnswer)
        _beforeAnswer();
    WebHostMessage result;
    result.kind = WebHostKind::Result;
    result.u[0] = pending.id;
    result.u[1] = ok ? 1 : 0;
    // The guard sends no more than the bound; a process that did is not
    // believed.
    if (text.size() > WebHostProtocol::kMaxResultBytes) {
        result.u[1] = 0;
        result.s[0] = "a result past its bound";
    } else {
        result.s[0] = text;
    }
    _channel.send(result);
}

void HostScripts::run(std::uint64_t id, double timeoutSeconds, std::string script)
{
    auto pending = std::make_shared<Pending>();
    pending->owner = _self;
    pending->id = id;
    pending->timeout = timeoutSeconds > 0.0 && std::isfinite(timeoutSeconds) ? timeoutSeconds : _timeout;
    pending->script = std::move(script);
    if (!_view) {
        answer(*pending, false, "no browser engine");
        return;
    }
    if (_pageGone) {
        answer(*pending, false, "its page was stopped; a load brings another");
        return;
    }
    if (_processHeard) {
        pending->startTimer(true, pending);
        send(pending);
    } else {
        // A process still starting (slow on a busy machine) takes none of
        // the script's time; the script goes once it runs.
        pending->startTimer(false, pending);
        _awaitingProcess.push_back(pending);
        startProcess();
    }
}

void HostScripts::send(const std::shared_ptr<Pending>& pending)
{
    if (pending->sent || pending->answered || !_view)
        return;
    pending->sent = true;
    pending->processGeneration = _processGeneration;
    pending->naming = _pingGeneration;
    pending->commits = _commits;
    // Run and weighed in the page's web process (the request guard's
    // ScriptGuard): a result past the bound never leaves it.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pending->script.data(), pending->script.size(), 1);
    std::string().swap(pending->script);
    webkit_web_view_send_message_to_page(
        _view, webkit_user_message_new("run-script", g_variant_new("(@ay)", bytes)), _cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Pending>> p(static_cast<std::shared_ptr<Pending>*>(data));
            GError* error = nullptr;
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
            GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
            bool ok = false;
            bool cancelled = false;
            std::string text;
            if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bay)"))) {
                gboolean ran = FALSE;
                GVariant* answer = nullptr;
                g_variant_get(parameters, "(b@ay)", &ran, &answer);
                gsize length = 0;
                const auto* chars = static_cast<const char*>(g_variant_get_fixed_array(answer, &length, 1));
                text.assign(chars ? chars : "", length);
                g_variant_unref(answer);
                ok = ran;
            } else {
                text = error ? error->message : "the page's web process gave no answer";
                cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            }
            if (reply)
                g_object_unref(reply);
            if (error)
                g_error_free(error);
            const auto alive = (*p)->owner.lock();
            if (!alive)
                return;
            if (reply)
                (*alive)->answeredBy((*p)->naming, (*p)->commits, 0);
            if (!ok && !cancelled && !(*p)->answered)
                (*alive)->_channel.log("WebViewLinux: script failed: %s", pageText(text).c_str());
            (*alive)->answer(**p, ok, text);
        },
        new std::shared_ptr<Pending>(pending));
}

void HostScripts::startProcess()
{
    if (_startAsked || !_view)
        return;
    _startAsked = true;
    // Scripts run in the order they are sent: this one answers when the
    // page's web process runs scripts, before any sent after it.
    webkit_web_view_run_javascript(
        _view, "0", _cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::weak_ptr<HostScripts*>> owner(static_cast<std::weak_ptr<HostScripts*>*>(data));
            WebKitJavascriptResult* value =
                webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value)
                webkit_javascript_result_unref(value);
            const auto alive = owner->lock();
            if (!alive)
                return;
            (*alive)->_startAsked = false;
            if (value)
                (*alive)->processHeard();
        },
        new std::weak_ptr<HostScripts*>(_self));
}

void HostScripts::processHeard()
{
    _processHeard = true;
    std::vector<std::shared_ptr<Pending>> waiting;
    waiting.swap(_awaitingProcess);
    for (const auto& pending : waiting) {
        pending->startTimer(true, pending);
        send(pending);
    }
}

void HostScripts::processStarted(long pid)
{
    // Its time counts from now: a sign of life asked before it ran is
    // asked again.
    _processPid = pid;
    _pingOut = false;
    _processAnswered = false;
    _processLoaded = false;
    _pingSentAt = 0;
    ++_pingGeneration;
    processHeard();
}

void HostScripts::pageCommitted()
{
    // The page shown from now on has yet to finish its load: what its
    // process answers before then shows nothing of its first work, and
    // what was asked before now may be answered by the page before.
    _processLoaded = false;
    ++_commits;
}

void HostScripts::pageLoaded()
{
    _processLoaded = true;
    // Asked at once, ahead of whatever the game sends next (a page left
    // may spin in its unload handler): the process's messages keep their
    // order, so this answer comes first. It also tells which process the
    // page now lives in; one still out that was asked before the page
    // committed may be answered by the page before, so it is asked again.
    if ((!_pingOut || _pingCommits != _commits) && _view && _processHeard)
        sendPing();
}

void HostScripts::answeredBy(std::uint64_t naming, std::uint64_t commits, long pid)
{
    // The answer of a process comes after its word that the load ended:
    // one before shows nothing. Nor does an answer to a message sent before
    // the process named last named itself, or before the page shown
    // committed (the page before, in its own process, answers until the
    // page moves).
    if (!_processLoaded || naming != _pingGeneration || commits != _commits)
        return;
    // A page that moved to another site's process as it loaded never names
    // it (the engine drops what a page says before it is shown): the
    // process answering what was sent since the page committed holds it.
    if (pid != 0)
        _processPid = pid;
    _processAnswered = true;
}

void HostScripts::pageComing()
{
    _pageGone = false;
}

void HostScripts::processGone(bool pageGone)
{
    if (pageGone) {
        _pageGone = true;
        std::vector<std::shared_ptr<Pending>> waiting;
        waiting.swap(_awaitingProcess);
        for (const auto& pending : waiting)
            answer(*pending, false, "its page was stopped; a load brings another");
    }
    _processHeard = false;
    _pingOut = false;
    _processAnswered = false;
    _processLoaded = false;
    ++_pingGeneration;
    ++_processGeneration;
}

gboolean HostScripts::onWatch(gpointer data)
{
    auto& scripts = *static_cast<HostScripts*>(data);
    if (!scripts._view || !scripts._processHeard)
        return G_SOURCE_CONTINUE;
    const gint64 now = g_get_monotonic_time();
    if (scripts._pingOut) {
        const gint64 waited = now - scripts._pingSentAt;
        // A page moving to a process still starting, and a process yet to
        // show it has started (its first work, see the header), get the
        // start's time.
        const bool starting =
            !scripts._processAnswered || !BrowserProcesses::runs(static_cast<pid_t>(scripts._processPid));
        const double bound = starting ? kProcessStartSeconds : scripts._timeout;
        if (waited > static_cast<gint64>(bound * 1e6)) {
            scripts._pingOut = false;
            char why[128];
            std::snprintf(why, sizeof(why), "its web process gave no answer within %.1f s", bound);
            scripts._stopPage(why);
        }
        return G_SOURCE_CONTINUE;
    }
    if (now - scripts._pingSentAt < static_cast<gint64>(kPingSeconds * 1e6))
        return G_SOURCE_CONTINUE;
    scripts.sendPing();
    return G_SOURCE_CONTINUE;
}

void HostScripts::sendPing()
{
    const gint64 now = g_get_monotonic_time();
    _pingOut = true;
    _pingSentAt = now;
    _pingCommits = _commits;
    const std::uint64_t ping = ++_pings;
    // An answer, or the message's failure (the process ended or was
    // swapped): either way the process is not stuck in a task.
    PagePing::send(_view, _cancellable,
                   [owner = std::weak_ptr<HostScripts*>(_self), generation = _pingGeneration, commits = _commits,
                    ping](bool answered, long pid) {
                       const auto alive = owner.lock();
                       if (!alive || (*alive)->_pingGeneration != generation)
                           return;
                       // The watch waits for the one asked last.
                       if (ping == (*alive)->_pings)
                           (*alive)->_pingOut = false;
                       if (answered)
                           (*alive)->answeredBy(generation, commits, pid);
                   });
}

} // namespace e2d
