// Sequences of the game's calls on a web view, drawn at random from a seed:
// loads of pages of every shape a game meets (plain, slow, from a server that
// never answers, a page stopping itself every millisecond, data: URLs, pages
// given as strings, redirects within and past the URL bound, a page moving
// itself through its history), steps back and forward, reloads and stops;
// alone, several in one frame or a few frames apart, over files and two
// sites. After each group of calls:
// - every load is asked about once and answered once, within its time-out;
//   a step back or forward with nowhere to go is neither;
// - a finish names the page the view then shows (the page itself says where
//   it is), and the page shown at the end is one the calls could leave;
// - only a load from the server that never answers gives up at its time-out;
// - canGoBack and canGoForward say where the page shown stands in the
//   engine's history: each page stamps the entry it makes with its index
//   (a page given as a string makes none and reads its entry's).
// The seeds run are 1 and 2; E2D_WEB_SEQUENCE_SEEDS names others ("7",
// "1-200", "3,9,20-25"). A failure names its seed and the calls that led to
// it, with what each was answered.

#include "ui/web/WebViewFixture.h"

#include "platform/linux/FileUtilsLinux.h"
#include "support/TestHttpServer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;
using Clock = std::chrono::steady_clock;

// The time-out of a load that skips cached data; any other load has twice it.
constexpr double kCleanTimeout = 10.0;
// What an answer may take past its load's time-out (the host's and the
// game's frames on a busy machine).
constexpr double kAnswerMargin = 20.0;
// Groups of calls in a seed's sequence, after its first load.
constexpr int kGroups = 12;

enum class Shape { Plain, Slow, Never, Stopper, Data, Redirect, LongRedirect, Mover, String, OddBase };

const char* shapeName(Shape shape)
{
    static const char* const names[] = {"plain",    "slow",          "never", "stopper", "data",
                                        "redirect", "long redirect", "mover", "string",  "odd base"};
    return names[static_cast<int>(shape)];
}

// The seeds to run: E2D_WEB_SEQUENCE_SEEDS, else 1 and 2.
std::vector<unsigned> seedsToRun()
{
    std::vector<unsigned> seeds;
    const char* text = std::getenv("E2D_WEB_SEQUENCE_SEEDS");
    if (!text || !*text)
        return {1, 2};
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::size_t dash = item.find('-');
        const unsigned first = static_cast<unsigned>(std::strtoul(item.c_str(), nullptr, 10));
        const unsigned last = dash == std::string::npos
                                  ? first
                                  : static_cast<unsigned>(std::strtoul(item.c_str() + dash + 1, nullptr, 10));
        for (unsigned seed = first; seed <= last && seeds.size() < 100000; ++seed)
            seeds.push_back(seed);
    }
    return seeds;
}

// The script each page (not a string) runs first: the entry it makes is
// stamped with its index, the last of the history, and an entry gone to
// again keeps its stamp.
const char* const kStamp = "var fresh = history.state === null;"
                           "if (fresh) history.replaceState({i: history.length - 1}, '');";

// A page of the test's: its kind as title, a colour, and what the kind does.
std::string pageHtml(const std::string& kind)
{
    std::string body;
    if (kind == "stopper")
        body = "<script>setInterval(function () { window.stop(); }, 1);</script>";
    if (kind == "mover") {
        // Once, as its entry is made, the page pushes an entry of its own:
        // at once, or after d ms.
        body = "<script>var d = Number(new URLSearchParams(location.search).get('d'));"
               "window.moving = fresh;"
               "function move() { history.pushState({i: history.state.i + 1}, '', location.href + '&moved');"
               " window.moving = false; }"
               "if (fresh) { if (d < 0) move(); else setTimeout(move, d); }</script>";
    }
    return "<!doctype html><html><head><script>" + std::string(kStamp) + "</script><title>" + kind +
           "</title></head><body style='margin:0;background:#00ffff'>" + body + "</body></html>";
}

std::string shortText(const std::string& text, std::size_t most = 110)
{
    return text.size() <= most ? text : text.substr(0, most - 20) + "...(" + std::to_string(text.size()) + " bytes)";
}

struct Call {
    enum Kind { Load, String, Back, Forward, Reload, Stop } kind = Load;
    Shape shape = Shape::Plain;
    // A load's URL; a string page's base as given.
    std::string url;
    std::string html;
    bool clean = false;
    // The URL a redirect leads to; a string page's base URL.
    std::string target;
    // Frames run after the call before it.
    int frames = 0;

    // As it ran.
    Clock::time_point issued;
    std::vector<std::string> asks;
    int report = -1;
    // The URLs known before it (those its step or reload may go to).
    std::size_t knownAt = 0;
    // A step: the lowest and highest index of the entry it may go to, from
    // where the page stood before its group (the calls before it in the
    // group taken or not, each load committed or not).
    int lowest = INT_MIN;
    int highest = INT_MAX;

    bool isMove() const { return kind == Back || kind == Forward; }
    double timeout() const { return clean ? kCleanTimeout : 2 * kCleanTimeout; }
    std::string text() const
    {
        static const char* const kinds[] = {"loadURL",   "loadHTMLString", "goBack",
                                            "goForward", "reload",         "stopLoading"};
        std::string out = kinds[kind];
        if (kind == Load)
            out += std::string("(") + shapeName(shape) + ", " + shortText(url) + (clean ? ", clean" : "") + ")";
        else if (kind == String)
            out += std::string("(") + shapeName(shape) + " '" + html.substr(0, 40) + "...', base '" + url + "')";
        else
            out += "()";
        return out;
    }
};

struct Report {
    bool finished = false;
    std::string url;
    Clock::time_point at;
    // The page the view named as the report came.
    std::string viewURL;
    bool assigned = false;
};

// What the page shown says of itself.
struct Shown {
    bool ok = false;
    std::string href;
    std::string title;
    int index = -1; // its entry's stamp; -1: none
    int length = 0;
    bool moving = false;
    std::string error;
};

class WebCallSequencesTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* kind : {"plain", "stopper", "mover"})
            tree.write(std::string(kind) + ".html", pageHtml(kind));
        WebViewLinux::setCleanRequestTimeout(kCleanTimeout);
        // Where the view puts a page given as a string: the resource root,
        // as the game's files know it (it need not be there).
        const auto* files = dynamic_cast<const FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        const std::string folder = files->resourceRoot();
        _root = WebViewLinux::fileURLForPath(folder + (!folder.empty() && folder.back() == '/' ? "" : "/"));
    }

    // A plain page of a site whose URL is `length` bytes long, when that is
    // longer than the shortest.
    static std::string redirectTarget(const e2dtest::TestHttpServer& to, const std::string& tag, std::size_t length)
    {
        std::string target = to.url("/plain?" + tag + "&pad=");
        if (target.size() < length)
            target.append(length - target.size(), 'p');
        return target;
    }

    // The pages of `server`, one of the two sites a and b.
    static void route(e2dtest::TestHttpServer& server, const e2dtest::TestHttpServer& a,
                      const e2dtest::TestHttpServer& b)
    {
        using Server = e2dtest::TestHttpServer;
        for (const char* kind : {"plain", "stopper", "mover"})
            server.route(std::string("/") + kind, Server::html(pageHtml(kind)));
        const auto number = [](const Server::Request& request, const char* key) {
            const std::size_t at = request.query.find(std::string(key) + "=");
            return at == std::string::npos ? 0 : std::atoi(request.query.c_str() + at + std::strlen(key) + 1);
        };
        // Answered after d ms.
        server.route("/slow", [=](const Server::Request& request) {
            return Server::html(pageHtml("slow"), number(request, "d"));
        });
        server.route("/never", Server::heldUntilStop());
        // To redirectTarget() of site a (to=1) or b, of `length` bytes.
        server.route("/redir", [=, &a, &b](const Server::Request& request) {
            Server::Response response;
            response.status = 302;
            response.reason = "Found";
            response.headers.emplace_back("Location",
                                          redirectTarget(number(request, "to") == 1 ? a : b,
                                                         "n=" + std::to_string(number(request, "n")),
                                                         static_cast<std::size_t>(number(request, "length"))));
            return response;
        });
    }

    // The calls of a seed, drawn from it alone (the servers' ports aside):
    // a first load, then groups of one to three calls.
    std::vector<std::vector<Call>> draw(unsigned seed, const e2dtest::TestHttpServer& a,
                                        const e2dtest::TestHttpServer& b)
    {
        std::mt19937 rng(seed);
        const auto pick = [&](std::initializer_list<double> weights) {
            std::discrete_distribution<int> d(weights);
            return d(rng);
        };
        const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        int n = 0;
        const auto make = [&](Call::Kind kind) {
            Call call;
            call.kind = kind;
            const std::string tag = "n=" + std::to_string(++n);
            if (kind == Call::String) {
                // At the resources, below them, at a base holding "." (loaded
                // as its plain form or refused), or at a URL (refused).
                static const char* const dotted[] = {"./", ".", "././", "sub/./dir/", "sub/dir/."};
                const int base = pick({45, 30, 15, 5});
                call.shape = base >= 2 ? Shape::OddBase : Shape::String;
                call.url = base == 0 ? "" : base == 1 ? "sub/" : base == 2 ? dotted[between(0, 4)] : " http://x/";
                call.html = "<title>string " + std::to_string(n) +
                            "</title><body style='margin:0;background:#ffff00'>" + std::to_string(n) + "</body>";
            }
            if (kind != Call::Load)
                return call;
            call.shape = static_cast<Shape>(pick({22, 14, 6, 12, 14, 6, 4, 14}));
            call.clean = call.shape == Shape::Never ? between(0, 9) < 7 : between(0, 9) < 2;
            const e2dtest::TestHttpServer& site = between(0, 1) ? a : b;
            const bool file = between(0, 2) == 0;
            switch (call.shape) {
            case Shape::Plain:
            case Shape::Stopper:
            case Shape::Mover: {
                const std::string page = call.shape == Shape::Plain     ? "plain"
                                         : call.shape == Shape::Stopper ? "stopper"
                                                                        : "mover";
                std::string query = tag;
                if (call.shape == Shape::Mover) {
                    static const int delays[] = {-1, 0, 30, 300};
                    query += "&d=" + std::to_string(delays[between(0, 3)]);
                }
                call.url = file ? fileURL(page + ".html") + "?" + query : site.url("/" + page + "?" + query);
                break;
            }
            case Shape::Slow: {
                static const int delays[] = {300, 1000, 2500};
                call.url = site.url("/slow?" + tag + "&d=" + std::to_string(delays[between(0, 2)]));
                break;
            }
            case Shape::Never:
                call.url = site.url("/never?" + tag);
                break;
            case Shape::Data:
                call.url = "data:text/html,<script>" + std::string(kStamp) + "</script><title>data</title>" +
                           "<body style='margin:0;background:magenta'>" + std::to_string(n) + "</body>";
                break;
            case Shape::Redirect:
            case Shape::LongRedirect: {
                // To either site: a short URL, one of exactly the bound, or
                // one past it.
                const bool toA = between(0, 1) == 1;
                const int length = call.shape == Shape::LongRedirect ? 9000 : between(0, 1) ? 0 : 8192;
                call.target = redirectTarget(toA ? a : b, tag, static_cast<std::size_t>(length));
                call.url = site.url("/redir?" + tag + "&to=" + (toA ? "1" : "2") + "&length=" + std::to_string(length));
                break;
            }
            default:
                break;
            }
            return call;
        };
        Call first;
        first.url = fileURL("plain.html") + "?n=0";
        std::vector<std::vector<Call>> groups = {{first}};
        for (int g = 0; g < kGroups; ++g) {
            std::vector<Call> group;
            const int size = 1 + pick({45, 30, 25});
            for (int i = 0; i < size; ++i) {
                Call call = make(static_cast<Call::Kind>(pick({40, 8, 18, 10, 12, 8})));
                const int gap = pick({35, 30, 35});
                call.frames = i == 0 || gap == 0 ? 0 : gap == 1 ? between(1, 4) : between(5, 40);
                group.push_back(call);
            }
            // A load that never comes is mostly ended by a call after it.
            if (group.back().shape == Shape::Never && between(0, 9) < 8) {
                Call next = make(between(0, 1) ? Call::Stop : Call::Load);
                next.frames = between(1, 40);
                group.push_back(next);
            }
            groups.push_back(group);
        }
        return groups;
    }

    // What the page shown says of itself.
    Shown probe()
    {
        // Held by the answer too, which may come after the wait gave up.
        const auto answer = std::make_shared<std::pair<bool, Shown>>();
        _web->evaluateJS("[location.href, document.title, history.state && typeof history.state.i === 'number' ? "
                         "history.state.i : -1, history.length, window.moving ? 1 : 0].join('\\n')",
                         [answer](WebView*, bool ok, const std::string& text) {
                             answer->first = true;
                             Shown& shown = answer->second;
                             shown.ok = ok;
                             if (!ok) {
                                 shown.error = text;
                                 return;
                             }
                             std::stringstream lines(text);
                             std::string index, length, moving;
                             std::getline(lines, shown.href);
                             std::getline(lines, shown.title);
                             std::getline(lines, index);
                             std::getline(lines, length);
                             std::getline(lines, moving);
                             shown.index = std::atoi(index.c_str());
                             shown.length = std::atoi(length.c_str());
                             shown.moving = moving == "1";
                         });
        if (!waitFor([&] { return answer->first; }, 60.0))
            answer->second.error = "no answer within 60 s";
        return answer->second;
    }

    void runFrame()
    {
        runFrames(1);
        // Leaves the processor to the engine's processes between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool known(const std::string& url, std::size_t before) const
    {
        const auto end = _known.begin() + static_cast<std::ptrdiff_t>(before);
        return std::find(_known.begin(), end, url) != end;
    }
    // Whether `url` is a page given as a string: a folder of the resources
    // (the test's own pages there are files, with a query).
    bool atRoot(const std::string& url) const { return url.rfind(_root, 0) == 0 && url.find('?') == std::string::npos; }

    // Whether `url` may be the first question a call is asked: its URL, an
    // entry of the history (a step), the page shown (a reload).
    bool asksFirst(const Call& call, const std::string& url) const
    {
        switch (call.kind) {
        case Call::Load:
            return url == call.url;
        case Call::String:
            return atRoot(url);
        case Call::Back:
        case Call::Forward: {
            const auto entry = _entryIndex.find(url);
            return call.lowest <= call.highest && known(url, call.knownAt) && !atRoot(url) &&
                   (entry == _entryIndex.end() || (entry->second >= call.lowest && entry->second <= call.highest));
        }
        case Call::Reload:
            return known(url, call.knownAt) || atRoot(url);
        case Call::Stop:
            break;
        }
        return false;
    }

    // Whether a report naming `url` may be the call's.
    bool answers(const Call& call, const std::string& url) const
    {
        const auto asked = [&](const std::string& u) {
            return std::find(call.asks.begin(), call.asks.end(), u) != call.asks.end();
        };
        switch (call.kind) {
        case Call::Load:
            return asked(url) || url == call.url || url == call.target || url == call.url + "&moved";
        case Call::String:
            return atRoot(url) || url == call.url;
        case Call::Back:
        case Call::Forward:
        case Call::Reload:
            // A page moving itself may have moved since the reload was asked
            // about: the engine reloads it where it is. And an entry made by
            // a load stopped before the page's scripts ran holds no stamp, so
            // the page moves when a step or a reload brings it.
            return asked(url) || (url.size() > 6 && url.compare(url.size() - 6, 6, "&moved") == 0 &&
                                  asked(url.substr(0, url.size() - 6)));
        case Call::Stop:
            break;
        }
        return false;
    }

    // Ties the questions and reports of the group so far to its calls, in
    // order: each load the host takes is asked about (a redirect of it as
    // well), then answered, one after the other; a page given as a string
    // that the view refuses at once is answered at once. What fits no call
    // is said. A step with nowhere to go is not asked about, and the
    // question it would fit may be a later call's (a reload of the entry
    // the step would go to): of the ways to read the questions, one that
    // leaves no load or reload unasked is taken.
    std::string match(std::vector<Call>& group, std::size_t asksFrom, std::size_t reportsFrom)
    {
        std::vector<std::size_t> moves;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i].isMove())
                moves.push_back(i);
        unsigned best = 0;
        int bestScore = INT_MIN;
        for (unsigned ways = 0; ways < (1u << moves.size()); ++ways) {
            unsigned passed = 0;
            int score = 0;
            for (std::size_t k = 0; k < moves.size(); ++k)
                if (ways >> k & 1u) {
                    passed |= 1u << moves[k];
                    --score;
                }
            if (!matchPassing(group, asksFrom, reportsFrom, passed).empty())
                continue;
            for (const Call& call : group)
                score += (call.kind == Call::Load || call.kind == Call::Reload) && !call.asks.empty() ? 100 : 0;
            if (score > bestScore) {
                bestScore = score;
                best = passed;
            }
        }
        return matchPassing(group, asksFrom, reportsFrom, best);
    }

    // match() with the steps of `passed` (bits by index) taken as not asked.
    std::string matchPassing(std::vector<Call>& group, std::size_t asksFrom, std::size_t reportsFrom, unsigned passed)
    {
        for (Call& call : group) {
            call.asks.clear();
            call.report = -1;
        }
        std::size_t at = 0;
        for (std::size_t q = asksFrom; q < _asks.size(); ++q) {
            const std::string& url = _asks[q];
            bool placed = false;
            for (; !placed && at < group.size(); ++at) {
                Call& call = group[at];
                if (passed >> at & 1u)
                    continue;
                if (!call.asks.empty() ? call.kind == Call::Load && url == call.target : asksFirst(call, url)) {
                    call.asks.push_back(url);
                    placed = true;
                    break;
                }
                // Only a step with nowhere to go, or a string page the view
                // refused, is not asked about.
                if (call.asks.empty() && (call.kind == Call::Load || call.kind == Call::Reload))
                    return "the game was asked about '" + shortText(url) + "' where " + call.text() + " was due";
            }
            if (!placed)
                return "the game was asked about '" + shortText(url) + "', which no call explains";
        }
        for (std::size_t r = reportsFrom; r < _reports.size(); ++r) {
            Report& report = _reports[r];
            report.assigned = false;
            // The first call awaiting its answer, or a string page after it.
            bool first = true;
            for (std::size_t i = 0; i < group.size() && !report.assigned; ++i) {
                Call& call = group[i];
                const bool waiting = call.report < 0 && (!call.asks.empty() || call.kind == Call::String);
                if (!waiting || (!first && call.kind != Call::String))
                    continue;
                if (answers(call, report.url)) {
                    call.report = static_cast<int>(r);
                    report.assigned = true;
                }
                first = first && call.kind == Call::String;
            }
            if (!report.assigned)
                return std::string("a report of no call awaiting one: ") + (report.finished ? "finish " : "fail ") +
                       shortText(report.url);
        }
        return std::string();
    }

    // Whether every call of the group was answered as it must be; the fault
    // when not.
    std::string judgeAnswers(const std::vector<Call>& group, const std::vector<bool>& sure, std::size_t linesFrom)
    {
        for (std::size_t i = 0; i < group.size(); ++i) {
            const Call& call = group[i];
            if (call.kind == Call::Stop)
                continue;
            const double bound = call.timeout() + kAnswerMargin;
            if (call.isMove() && call.asks.empty()) {
                if (sure[i])
                    return call.text() + " was not taken, though the engine's history had an entry there";
                continue;
            }
            if (call.report < 0)
                return call.text() + " had no answer within " + std::to_string(static_cast<int>(bound)) + " s";
            const Report& report = _reports[static_cast<std::size_t>(call.report)];
            if (report.at - call.issued > std::chrono::duration<double>(bound))
                return call.text() + " was answered after its time-out";
            if (report.finished) {
                if (call.shape == Shape::Never || call.shape == Shape::LongRedirect)
                    return call.text() + " finished";
                if (call.shape == Shape::String && !call.target.empty() && report.url != call.target)
                    return call.text() + " finished naming '" + report.url + "', not its base '" + call.target + "'";
                continue;
            }
            // A failure: the load gave way to a later call, or its page
            // cannot come, or stopped itself.
            bool gaveWay = false;
            for (std::size_t j = i + 1; j < group.size(); ++j)
                gaveWay = gaveWay || group[j].kind == Call::Stop || !group[j].asks.empty() ||
                          group[j].kind == Call::Load || group[j].kind == Call::Reload;
            // A step forward whose entry a load given up before it dropped
            // (its page coming after all, its stop too late) fails.
            bool entryDropped = false;
            for (std::size_t j = 0; j < i && call.kind == Call::Forward; ++j)
                entryDropped = entryDropped ||
                               ((group[j].kind == Call::Load || group[j].kind == Call::String) &&
                                group[j].report >= 0 && !_reports[static_cast<std::size_t>(group[j].report)].finished);
            const bool mayFail = call.shape == Shape::Never || call.shape == Shape::LongRedirect ||
                                 call.shape == Shape::Stopper || call.shape == Shape::OddBase ||
                                 report.url.find("/stopper") != std::string::npos || entryDropped;
            if (!gaveWay && !mayFail)
                return call.text() + " failed";
        }
        // Only a load from the server that never answers waits out its time-out.
        const std::vector<std::string> lines = logCapture->lines();
        for (std::size_t l = linesFrom; l < lines.size(); ++l) {
            const std::string& line = lines[l];
            if ((line.find("failed: it neither finished nor failed within") != std::string::npos ||
                 line.find("failed: no answer within") != std::string::npos) &&
                line.find("/never?") == std::string::npos)
                return "a load waited out its time-out: " + shortText(line, 300);
        }
        return std::string();
    }

    // Whether the page shown is one the group's calls may leave, as they
    // were answered, and canGoBack and canGoForward say where it stands.
    std::string judgeShown(const std::vector<Call>& group, std::size_t reportsFrom, std::size_t linesFrom,
                           const Shown& shown)
    {
        if (!shown.ok)
            return "the page shown answers no script: " + shown.error;
        if (shown.moving)
            return "the page never moved itself";
        // A finish last names the page shown. A failure last leaves the page
        // shown before, or one a call failed on after its page came, or no
        // page where a load started again in a fresh web process (the page
        // being left's ended).
        std::vector<std::string> leaves;
        const Report* last = _reports.size() > reportsFrom ? &_reports.back() : nullptr;
        if (last && last->finished) {
            leaves = {last->url};
        } else {
            leaves = {_before.href};
            for (std::size_t r = reportsFrom; r < _reports.size(); ++r)
                leaves.push_back(_reports[r].url);
            if (!linesWith("starts again in a fresh web process", linesFrom).empty())
                leaves.push_back("about:blank");
        }
        const std::size_t named = leaves.size();
        for (std::size_t i = 0; i < named; ++i)
            leaves.push_back(leaves[i] + "&moved");
        if (std::find(leaves.begin(), leaves.end(), shown.href) == leaves.end())
            return "the view shows '" + shortText(shown.href) + "' (" + shown.title + ") after " +
                   (last ? std::string(last->finished ? "a finish naming '" : "a failure of '") + shortText(last->url) +
                               "'"
                         : std::string("no report"));
        // A page given as a string is the string last loaded, or one that
        // failed after its page came (stopped or given way too late).
        std::vector<std::string> failedStrings;
        for (const Call& call : group) {
            if (call.kind != Call::String || call.report < 0)
                continue;
            const std::string title = call.html.substr(7, call.html.find("</title>") - 7);
            if (_reports[static_cast<std::size_t>(call.report)].finished)
                _stringTitle = title;
            else
                failedStrings.push_back(title);
        }
        if (atRoot(shown.href) && shown.title != _stringTitle &&
            std::find(failedStrings.begin(), failedStrings.end(), shown.title) != failedStrings.end())
            _stringTitle = shown.title;
        if (atRoot(shown.href) && shown.title != _stringTitle)
            return "the view shows the string page '" + shown.title + "', not '" + _stringTitle + "'";
        if (shown.index < 0)
            return std::string();
        const bool back = shown.index > 0, forward = shown.index < shown.length - 1;
        if (!waitFor([&] { return _web->canGoBack() == back && _web->canGoForward() == forward; }, 10.0))
            return "the page is at entry " + std::to_string(shown.index) + " of " + std::to_string(shown.length) +
                   ", but canGoBack is " + (_web->canGoBack() ? "true" : "false") + " and canGoForward " +
                   (_web->canGoForward() ? "true" : "false");
        return std::string();
    }

    // The seed's calls up to group `last`, what each was asked and
    // answered, and the host's lines.
    std::string account(unsigned seed, std::size_t last)
    {
        std::ostringstream out;
        out << "seed " << seed << ", group " << last << " of " << _groups.size() - 1
            << " (E2D_WEB_SEQUENCE_SEEDS=" << seed << " runs it again); the calls:\n";
        for (std::size_t g = 0; g <= last; ++g) {
            out << " group " << g << ":\n";
            for (const Call& call : _groups[g]) {
                out << "   +" << call.frames << " frames " << call.text();
                for (const std::string& ask : call.asks)
                    out << " asked " << shortText(ask, 80);
                if (call.report >= 0) {
                    const Report& report = _reports[static_cast<std::size_t>(call.report)];
                    out << " -> " << (report.finished ? "finish " : "fail ") << shortText(report.url, 80) << " after "
                        << std::chrono::duration<double>(report.at - call.issued).count() << " s";
                    if (report.viewURL != report.url)
                        out << " (the view named " << shortText(report.viewURL, 80) << ")";
                } else if (call.kind != Call::Stop) {
                    out << " -> no answer";
                }
                out << "\n";
            }
            if (g < _after.size())
                out << "   then " << _after[g] << "\n";
        }
        out << " reports in order:";
        for (const Report& report : _reports)
            out << " [" << (report.finished ? "finish " : "fail ") << shortText(report.url, 80) << "]";
        out << "\n the host's lines:\n";
        const std::vector<std::string> lines = logCapture->lines();
        for (std::size_t i = _logFrom; i < lines.size(); ++i)
            if (lines[i].find("WebViewLinux") != std::string::npos)
                out << "   " << shortText(lines[i], 300) << "\n";
        return out.str();
    }

    // Plays one group's calls, each after its frames, and waits for their
    // answers; the fault when they are not as they must be.
    std::string playGroup(std::vector<Call>& group, Shown& shown)
    {
        const std::size_t reportsFrom = _reports.size(), asksFrom = _asks.size(), linesFrom = engineLogSize();
        // The steps that surely have an entry to go to, from where the page
        // stood before the group (every step before taken, every load
        // committed; a page given as a string stands at its entry).
        std::vector<bool> sure(group.size(), false);
        int backs = 0, forwards = 0, loads = 0;
        for (std::size_t i = 0; i < group.size(); ++i) {
            Call& call = group[i];
            const int at = _before.index;
            // A load may add two entries (a page moving itself).
            const int last = _before.length - 1 + 2 * loads;
            if (call.kind == Call::Back) {
                sure[i] = at >= 0 && at - backs - 1 >= 0;
                if (at >= 0) {
                    call.lowest = std::max(at - backs - 1, 0);
                    call.highest = std::min(at + forwards + 2 * loads, last) - 1;
                }
            }
            if (call.kind == Call::Forward) {
                sure[i] = at >= 0 && loads == 0 && at + forwards + 1 < _before.length;
                if (at >= 0) {
                    call.lowest = at - backs + 1;
                    call.highest = std::min(at + forwards + 1, last);
                }
            }
            backs += call.kind == Call::Back;
            forwards += call.kind == Call::Forward;
            loads += call.kind == Call::Load;
        }
        for (Call& call : group) {
            for (int f = 0; f < call.frames; ++f)
                runFrame();
            call.issued = Clock::now();
            call.knownAt = _known.size();
            ++_calls;
            switch (call.kind) {
            case Call::Load:
                _web->loadURL(call.url, call.clean);
                _known.push_back(call.url);
                if (!call.target.empty())
                    _known.push_back(call.target);
                if (call.shape == Shape::Mover)
                    _known.push_back(call.url + "&moved");
                break;
            case Call::String:
                _web->loadHTMLString(call.html, call.url);
                if (call.shape == Shape::String)
                    call.target = _root + call.url;
                break;
            case Call::Back:
                _web->goBack();
                break;
            case Call::Forward:
                _web->goForward();
                break;
            case Call::Reload:
                _web->reload();
                break;
            case Call::Stop:
                _web->stopLoading();
                break;
            }
        }
        // A script sent after the calls is answered once the host has taken
        // each: a step not asked about by then had nowhere to go.
        const auto roundTrip = std::make_shared<bool>(false);
        _web->evaluateJS("1", [roundTrip](WebView*, bool, const std::string&) { *roundTrip = true; });
        Clock::time_point deadline = Clock::now();
        for (const Call& call : group)
            deadline =
                std::max(deadline, call.issued + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(call.timeout() + kAnswerMargin)));
        std::string fault;
        // The page shown once a page moving itself has moved; where its
        // entry stands tells which step took which question, so a question
        // that fits no call is looked at again with it.
        const auto settle = [&] {
            shown = probe();
            for (int tries = 0; shown.ok && shown.moving && tries < 100; ++tries) {
                runFrames(5);
                shown = probe();
            }
            learn(shown);
            return match(group, asksFrom, reportsFrom);
        };
        for (bool settled = false;;) {
            fault = match(group, asksFrom, reportsFrom);
            const bool answered = std::all_of(group.begin(), group.end(), [&](const Call& call) {
                return call.kind == Call::Stop || call.report >= 0 ||
                       (call.isMove() && call.asks.empty() && *roundTrip);
            });
            if (!fault.empty() && !settled) {
                settled = true;
                fault = settle();
            }
            if (!fault.empty() || (answered && *roundTrip) || Clock::now() > deadline)
                break;
            runFrame();
        }
        if (fault.empty())
            fault = settle();
        if (fault.empty())
            fault = judgeAnswers(group, sure, linesFrom);
        if (fault.empty())
            fault = judgeShown(group, reportsFrom, linesFrom, shown);
        return fault;
    }

    // Keeps the index of the page shown's entry (and of the one a page that
    // moved itself pushed its own after).
    void learn(const Shown& shown)
    {
        if (shown.index < 0 || atRoot(shown.href))
            return;
        _entryIndex[shown.href] = shown.index;
        const std::size_t moved = shown.href.rfind("&moved");
        if (moved != std::string::npos && moved + 6 == shown.href.size())
            _entryIndex[shown.href.substr(0, moved)] = shown.index - 1;
    }

    // Runs one seed's calls; false (with why, and the calls that led there)
    // at its first fault.
    bool runSeed(unsigned seed, std::string& failure)
    {
        e2dtest::TestHttpServer a(1), b(2);
        route(a, a, b);
        route(b, a, b);
        _groups = draw(seed, a, b);
        _reports.clear();
        _asks.clear();
        _known.clear();
        _entryIndex.clear();
        _after.clear();
        _stringTitle.clear();
        _before = Shown();
        _logFrom = engineLogSize();
        _web = makeWebView();
        _web->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            _asks.push_back(url);
            return true;
        });
        const auto onReport = [this](bool finished, const std::string& url) {
            Report report;
            report.finished = finished;
            report.url = url;
            report.at = Clock::now();
            report.viewURL = nativeOf(_web)->getCurrentURL();
            _reports.push_back(report);
        };
        _web->setOnDidFinishLoading([=](WebView*, const std::string& url) { onReport(true, url); });
        _web->setOnDidFailLoading([=](WebView*, const std::string& url) { onReport(false, url); });
        const Clock::time_point start = Clock::now();
        const std::size_t callsBefore = _calls;
        std::string fault;
        std::size_t g = 0;
        for (; g < _groups.size() && fault.empty(); ++g) {
            Shown shown;
            fault = playGroup(_groups[g], shown);
            if (fault.empty() && g == 0 && (_reports.size() != 1 || !_reports[0].finished))
                fault = "the first load did not finish";
            _after.push_back("the view shows " + shortText(shown.href, 80) + " (" + shown.title + "), entry " +
                             std::to_string(shown.index) + " of " + std::to_string(shown.length) + ", canGoBack " +
                             (_web->canGoBack() ? "true" : "false") + ", canGoForward " +
                             (_web->canGoForward() ? "true" : "false"));
            _before = shown;
        }
        // Nothing more is said of any call.
        if (fault.empty()) {
            const std::size_t reports = _reports.size();
            runFrames(30);
            if (_reports.size() != reports)
                fault = "a report after every call was answered: " + _reports.back().url;
        }
        closeView(_web);
        if (!fault.empty()) {
            failure = fault + "\n" + account(seed, g - 1);
            return false;
        }
        std::printf("seed %u: %zu calls, %.1f s\n", seed, _calls - callsBefore,
                    std::chrono::duration<double>(Clock::now() - start).count());
        return true;
    }

    WebView* _web = nullptr;
    std::vector<std::vector<Call>> _groups;
    std::vector<Report> _reports;
    // The URLs the game was asked about, in order.
    std::vector<std::string> _asks;
    // The URLs an entry of the history may have, in the order the calls made them.
    std::vector<std::string> _known;
    // The index of each entry of the history the page shown was at.
    std::map<std::string, int> _entryIndex;
    // The URL of the resource folder, where pages given as strings are.
    std::string _root;
    std::string _stringTitle;
    // What the page shown said of itself after the group before, and after each.
    Shown _before;
    std::vector<std::string> _after;
    std::size_t _logFrom = 0;
    // Calls made over every seed.
    std::size_t _calls = 0;
};

TEST_F(WebCallSequencesTest, EveryCallIsAnsweredOnceAsTheViewShows)
{
    std::vector<unsigned> failed;
    const std::vector<unsigned> seeds = seedsToRun();
    ASSERT_FALSE(seeds.empty()) << "E2D_WEB_SEQUENCE_SEEDS names no seed";
    const Clock::time_point start = Clock::now();
    for (const unsigned seed : seeds) {
        std::string failure;
        if (!runSeed(seed, failure)) {
            failed.push_back(seed);
            ADD_FAILURE() << failure;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    std::string list;
    for (const unsigned seed : failed)
        list += " " + std::to_string(seed);
    // Every seed plays calls: a run that made none checked nothing.
    EXPECT_GE(_calls, seeds.size());
    std::printf("%zu seeds, %zu calls in %.0f s; %zu seeds failed%s\n", seeds.size(), _calls,
                std::chrono::duration<double>(Clock::now() - start).count(), failed.size(), list.c_str());
}

} // namespace
} // namespace e2d
