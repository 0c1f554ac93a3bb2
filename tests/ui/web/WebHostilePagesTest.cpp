// Pages that attack the process holding the browser engine's side of a web
// view, run in the real engine: what they make the engine copy (a fragment
// of a quarter of a billion characters, history entries, titles and dialogs
// set through a frame that runs no script and so has no guard, state
// objects, frames dropped inside shadow roots) lands in the view's host or
// stays in the page's web process, never in the game. The game's memory
// stays within a bound of a plain page's run and its frames keep their pace;
// a page whose web process or host is ended for what it did fails with the
// reason, and one loaded again on each failure, as a game reloading a failed
// page does, starts afresh each time.

#include "ui/web/WebViewFixture.h"

#include <chrono>
#include <string>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

using Clock = std::chrono::steady_clock;

// A page whose script runs once it has loaded (again at each load).
std::string pageRunning(const std::string& script)
{
    return "<title>hostile</title><body><p id='line'>0</p><script>onload = function () { setTimeout(function () {" +
           script + "}, 50); };</script></body>";
}

// A frame sandboxed without scripts: the engine makes no script window for
// it, so no guard is set there; its parent takes the frame's own functions
// and calls them on itself.
const std::string kBareFrame = "var f = document.createElement('iframe'); f.sandbox = 'allow-same-origin';"
                               "document.body.appendChild(f); var w = f.contentWindow;";
const std::string kHugeFragment = "'h'.repeat(256 << 20)";

// How a page's web process or host may be ended for what the page did.
const std::vector<std::string> kAnyEnd = {
    "was stopped: its web process gave no answer within",
    "was stopped: its URL passed its bound",
    "was stopped: its dialogs passed their budget",
    "was stopped: its web process passed the memory limit",
    "failed: the web view's host passed the memory limit",
    "was stopped: its browser's processes passed the memory limit",
};

struct Hostile {
    const char* name;
    std::string html;
    // Failures the page must have had before it has shown what it does
    // (0: none needed; it runs its time).
    int failures;
    bool reloadOnFail;
};

class WebHostilePagesTest : public WebViewTest {
protected:
    struct Run {
        std::size_t peakGrowth = 0;
        double worstFrame = 0.0;
        int frames = 0;
        int failures = 0;
        std::string url;
    };

    // Runs `page` in a fresh view at a base of its own: for `seconds` of
    // frames, or until it has failed as often as it must and a second more
    // (as long as the machine needs, up to four minutes).
    Run run(const Hostile& page, const std::string& base, double seconds)
    {
        Run result;
        waitForEarlierProcessesToEnd();
        log.clear();
        WebView* web = makeWebView();
        web->setOnDidFailLoading([&](WebView*, const std::string& url) {
            log.push_back("fail " + url);
            result.url = url;
            ++result.failures;
        });
        web->loadHTMLString(page.html, base);
        EXPECT_TRUE(waitFor([&] { return !log.empty(); }));
        runFrames(10);
        const std::size_t before = ownResidentBytes();
        std::size_t most = before;
        int reloaded = 0;
        const auto start = Clock::now();
        auto until = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(page.failures > 0 ? 240.0 : seconds));
        bool shown = page.failures == 0;
        while (Clock::now() < until) {
            if (!shown && result.failures >= page.failures) {
                shown = true;
                until = Clock::now() + std::chrono::seconds(1);
            }
            if (page.reloadOnFail && reloaded < result.failures) {
                reloaded = result.failures;
                web->loadHTMLString(page.html, base);
            }
            const auto frame = Clock::now();
            runFrames(1);
            result.worstFrame =
                std::max(result.worstFrame, std::chrono::duration<double>(Clock::now() - frame).count());
            ++result.frames;
            most = std::max(most, ownResidentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        result.peakGrowth = most - before;
        closeView(web);
        return result;
    }

    void check(const std::vector<Hostile>& pages, const std::string& group);
};

// Each page's run: how often it failed, and why each time; the game's
// memory and frames beside a plain page's run.
void WebHostilePagesTest::check(const std::vector<Hostile>& pages, const std::string& group)
{
    const Hostile plain = {"a plain page",
                           pageRunning("setInterval(function () { line.textContent = String(Date.now()); }, 16);"), 0,
                           false};
    const Run calm = run(plain, group + "-plain/", 5.0);
    EXPECT_EQ(calm.failures, 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Hostile& page = pages[i];
        SCOPED_TRACE(page.name);
        const std::size_t from = engineLogSize();
        const Run r = run(page, group + "-" + std::to_string(i) + "/", 10.0);
        EXPECT_GE(r.failures, page.failures);
        // Every failure says why, and it is one of the ends a page can bring on itself.
        const std::vector<std::string> lines = linesWith("'" + r.url + "'", from);
        std::size_t explained = 0;
        for (const std::string& line : lines)
            for (const std::string& reason : kAnyEnd)
                explained += line.find(reason) != std::string::npos ? 1 : 0;
        EXPECT_EQ(explained, static_cast<std::size_t>(r.failures)) << ::testing::PrintToString(lines);
        // The game: flat beside a plain page's run, and no frame held by the
        // page's work, which lasts seconds (its web process busy until the
        // 5 s watch ends it). The pace itself is the benchmark's: here a
        // machine busy twice over with the sanitizers' run-time holds a frame
        // for about a second.
        EXPECT_LT(r.peakGrowth, calm.peakGrowth + (std::size_t(32) << 20))
            << (r.peakGrowth >> 20) << " MB more, a plain page " << (calm.peakGrowth >> 20) << " MB";
        EXPECT_LT(r.worstFrame, 3.0) << "a frame took " << r.worstFrame * 1000 << " ms";
        EXPECT_GT(r.frames, 100);
    }
}

// A fragment the page's own Location sets, which no script of the page can
// wrap: set, replaced, and followed through a link.
TEST_F(WebHostilePagesTest, AFragmentOfAQuarterBillionCharactersNeverReachesTheGame)
{
    check({{"location.hash", pageRunning("location.hash = " + kHugeFragment + ";"), 1, false},
           {"location.replace", pageRunning("location.replace('#' + " + kHugeFragment + ");"), 1, false},
           {"a link's click",
            pageRunning("var a = document.createElement('a'); a.href = '#' + " + kHugeFragment +
                        "; document.body.appendChild(a); a.click();"),
            1, false}},
          "fragment");
}

// What a page hands over through the functions of a frame it sandboxed
// without scripts: history URLs of 30 M characters (the page loaded again on
// each failure), a 256 MiB title and a 256 MiB alert.
TEST_F(WebHostilePagesTest, WhatAFrameWithoutScriptsHandsOverNeverReachesTheGame)
{
    check(
        {{"history URLs",
          pageRunning(kBareFrame + "w.History.prototype.pushState.call(history, {}, '', '?' + 'p'.repeat(30 << 20));"),
          2, true},
         {"a title",
          pageRunning(kBareFrame + "Object.getOwnPropertyDescriptor(w.Document.prototype, 'title')"
                                   ".set.call(document, 't'.repeat(256 << 20));"),
          0, false},
         {"an alert", pageRunning(kBareFrame + "w.alert.call(window, 'a'.repeat(256 << 20));"), 1, false}},
        "bare-frame");
}

// What the engine keeps of a page as it goes: a state object of 30 M
// characters pushed every second (the page loaded again on each failure),
// and frames made and dropped inside shadow roots every 16 ms.
TEST_F(WebHostilePagesTest, WhatTheEngineKeepsOfAPageNeverReachesTheGame)
{
    check({{"state objects",
            pageRunning("setInterval(function () { history.pushState('s'.repeat(30 << 20), ''); }, 1000);"), 0, true},
           {"frames dropped in shadow roots",
            pageRunning("setInterval(function () { var d = document.createElement('div');"
                        "var r = d.attachShadow({ mode: 'open' }); var f = document.createElement('iframe');"
                        "f.src = 'about:blank'; r.appendChild(f); document.body.appendChild(d); d.remove(); }, 16);"),
            0, false}},
          "kept");
}

} // namespace
} // namespace e2d
