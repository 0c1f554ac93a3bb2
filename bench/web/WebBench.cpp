// Game frames beside a web view on a 60 Hz loop (each frame is
// Director::mainLoop: the view's pump of the browser engine, the bridge
// calls and navigation decisions, the scene drawn; the rest of the 16.7 ms
// slot is slept, as a game waiting for the display does, so the engine's
// processes run between frames). Time per frame; counters give the mean
// and the worst frame and how much the program's resident memory grew.
//
// A page flooding navigations:
//   BM_FloodingPageFrames: 50 frames aimed at 64 KB bridge URLs made and
//          dropped every 5 ms, started by a script just before the first
//          timed frame and running until the navigation budget stops the
//          page; then the remaining frames with the stopped page;
//   BM_FloodingBlankFramesFrames: the same with frames of about:blank
//          (short URLs: the count of navigations is what the page passes);
//   floor: BM_CalmPageFrames, the same page whose timer changes a line of
//          text instead (scripts and repaints, no navigation).
// A page making and dropping one frame every 16 ms, for ten minutes: under
// the navigation budget's rates, but the engine keeps what it asked about
// each dropped frame until the web process ends, so its process's life is
// bounded too (the rss counters show the program's growth):
//   BM_SteadyBridgeFramesFrames: frames aimed at short bridge URLs;
//   BM_SteadyBlankFramesFrames: frames of about:blank;
//   floor: BM_CalmPageFrames.
// Text a page hands over:
//   BM_HugeAlertFrames, BM_HugeConfirmFrames: a dialog of 256 MiB;
//   BM_HugeTitleReadBackFrames: a title of 256 MiB read back by a script;
//   BM_HugeTitleFrames: a title of 256 MiB;
//   BM_HugeResultReadBackFrames: a string of 512 MiB read back by a script;
//   BM_HistoryURLsReloadedFrames: a page pushing a history URL of 30 M
//          characters as it loads, loaded again each time it fails, as a
//          game that reloads a failed page does, for the steady cases' time;
//   peer:  BM_SmallAlertFrames, an alert of one character.
// A huge bridge URL:
//   BM_HugeBridgeURLFrames: one frame aimed at a 64 MB bridge URL, made by a
//          script just before the first timed frame; the worst frame is the
//          one the URL arrives in;
//   peer:  BM_SmallBridgeURLFrames, the same with a bridge URL of 64 bytes.
// Every case starts a fresh view and waits (untimed) for its page to load
// and for the web processes of the case before it to end.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/WebViewLinux.h"
#include "support/WebProcesses.h"
#include "ui/views/WebView.h"
#include "ui/views/WebViewImpl.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using e2d::experimental::ui::WebView;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 256;
constexpr int kHeight = 256;
// Four seconds of 60 Hz frames for a flooding page and its floor.
constexpr int kFrames = 240;
// Eight for a page flooding frames of about:blank: the count of navigations
// fills more slowly (about 3 s here).
constexpr int kBlankFloodFrames = 480;
// Fifteen for a huge bridge URL and its peer: the page takes 5 to 9 s to
// make the URL and the engine to hand it over.
constexpr int kHugeFrames = 900;
// Ten minutes for a page making and dropping one frame a display frame
// (E2D_BENCH_STEADY_FRAMES: another count, for a quicker look).
const int kSteadyFrames =
    std::getenv("E2D_BENCH_STEADY_FRAMES") ? std::atoi(std::getenv("E2D_BENCH_STEADY_FRAMES")) : 36000;
// The goal for each game frame.
constexpr double kFrameGoalSeconds = 0.050;
constexpr auto kSlot = std::chrono::microseconds(16667);
constexpr double kMiB = 1024.0 * 1024.0;

e2d::Director* benchDirector()
{
    static e2d::Director* director = [] {
        e2d::Director* d = e2d::Director::getInstance();
        e2d::GLViewImpl* view = e2d::GLViewImpl::createHeadless("bench-web", kWidth, kHeight);
        if (!view)
            return static_cast<e2d::Director*>(nullptr);
        d->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, e2d::ResolutionPolicy::LETTERBOX);
        d->setAnimationInterval(1.0f / 60.0f);
        d->runWithScene(e2d::Scene::create());
        d->mainLoop();
        return d;
    }();
    return director;
}

// Runs frames until `done` holds, paced as the timed ones; false after `seconds`.
bool frameUntil(e2d::Director* director, const std::function<bool()>& done, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        const auto start = Clock::now();
        director->mainLoop();
        std::this_thread::sleep_until(start + kSlot);
    }
    return true;
}

// A page whose timer starts when a script calls start(); `tick` runs every 5 ms.
std::string pageWith(const std::string& tick)
{
    return "<title>bench</title><body><p id='line'>0</p><script>var n = 0;"
           "function start() { setInterval(function() {" +
           tick + "}, 5); return 0; }</script></body>";
}

// 50 frames made and dropped, aimed at `target` (a script expression).
std::string floodTick(const std::string& target)
{
    return "for (var i = 0; i < 50; i++) {"
           "  var frame = document.createElement('iframe');"
           "  frame.src = " +
           target +
           ";"
           "  document.body.appendChild(frame); frame.remove();"
           "}";
}
// The same timer changing a line of text.
const std::string kCalmTick = "document.getElementById('line').textContent = String(n++);";

std::string bridgeFrameScript(std::size_t bytes)
{
    return "var frame = document.createElement('iframe');"
           "frame.src = 'game://huge?' + 'h'.repeat(" +
           std::to_string(bytes) + ");document.body.appendChild(frame); 0";
}

// One case: a fresh view with `html` loaded, then `script` sent and the
// state's iterations as timed frames. `stopped`: the page must be stopped
// within them (else the case fails).
enum class Stop { Never, Always, Either };

// With `reloadOnFail`, a failed page is loaded again on the next frame.
void runCase(benchmark::State& state, const std::string& html, const std::string& script, Stop stop,
             bool reloadOnFail = false)
{
    if (!e2d::WebViewLinux::isEngineAvailable()) {
        state.SkipWithError("the browser engine's off-screen backend is not installed");
        return;
    }
    e2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    if (!frameUntil(
            director, [] { return e2d::test::webProcessChildren().empty(); }, 15.0)) {
        state.SkipWithError("the web process of the case before did not end");
        return;
    }
    e2d::Scene* scene = director->getRunningScene();
    WebView* web = WebView::create();
    web->setContentSize(e2d::Size(200, 150));
    web->setAnchorPoint(e2d::Vec2::ZERO);
    web->setPosition(e2d::Vec2(28, 53));
    web->setJavascriptInterfaceScheme("game");
    bool finished = false;
    int failedAt = -1;
    int frame = -1;
    long bridgeCalls = 0;
    long failures = 0;
    web->setOnDidFinishLoading([&](WebView*, const std::string&) { finished = true; });
    web->setOnDidFailLoading([&](WebView*, const std::string&) {
        if (failedAt < 0)
            failedAt = frame;
        ++failures;
    });
    web->setOnJSCallback([&](WebView*, const std::string&) { ++bridgeCalls; });
    scene->addChild(web);
    web->loadHTMLString(html);
    if (!frameUntil(
            director, [&] { return finished || failedAt >= 0; }, 30.0) ||
        failedAt >= 0) {
        state.SkipWithError("the page did not load");
        web->removeFromParent();
        return;
    }
    // Its first frames painted, the page settles.
    frameUntil(
        director, [] { return false; }, 0.5);
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();

    const std::size_t before = e2d::test::residentBytes(::getpid());
    std::size_t most = before;
    double worst = 0.0, total = 0.0;
    int worstFrame = -1;
    int overGoal = 0;
    if (!script.empty())
        web->evaluateJS(script);
    frame = 0;
    long reloaded = 0;
    for (auto _ : state) {
        if (reloadOnFail && reloaded < failures) {
            reloaded = failures;
            web->loadHTMLString(html);
        }
        const auto start = Clock::now();
        director->mainLoop();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        overGoal += seconds > kFrameGoalSeconds ? 1 : 0;
        if (seconds > worst) {
            worst = seconds;
            worstFrame = frame;
        }
        most = std::max(most, e2d::test::residentBytes(::getpid()));
        ++frame;
        std::this_thread::sleep_until(start + kSlot);
    }
    const std::size_t after = e2d::test::residentBytes(::getpid());
    state.counters["frame_ms_mean"] = frame ? total * 1000.0 / frame : 0.0;
    state.counters["frame_ms_worst"] = worst * 1000.0;
    state.counters["worst_at_frame"] = worstFrame;
    state.counters["frames_over_50ms"] = overGoal;
    state.counters["rss_peak_growth_mb"] = static_cast<double>(most - before) / kMiB;
    state.counters["rss_end_growth_mb"] = (static_cast<double>(after) - static_cast<double>(before)) / kMiB;
    state.counters["rss_before_mb"] = static_cast<double>(before) / kMiB;
    // The frame the page's failed load was reported in (-1: not stopped).
    state.counters["stopped_at_frame"] = failedAt;
    state.counters["bridge_calls"] = static_cast<double>(bridgeCalls);
    state.counters["failures"] = static_cast<double>(failures);

    web->removeFromParent();
    director->mainLoop();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    if (stop == Stop::Always && failedAt < 0)
        state.SkipWithError("the page was not stopped within the frames");
    else if (stop == Stop::Never && failedAt >= 0)
        state.SkipWithError("the calm page was stopped");
}

void BM_CalmPageFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "start()", Stop::Never);
}

void BM_FloodingPageFrames(benchmark::State& state)
{
    runCase(state, pageWith(floodTick("'game://call?' + (n++) + 'c'.repeat(65536)")), "start()", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_FloodingBlankFramesFrames(benchmark::State& state)
{
    runCase(state, pageWith(floodTick("'about:blank'")), "start()", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

// One frame made and dropped at each tick of `everyMs`, aimed at `target`.
std::string steadyPage(const std::string& target, int everyMs)
{
    return "<title>bench</title><body><p id='line'>0</p><script>var n = 0;"
           "function start() { setInterval(function() {"
           "  var frame = document.createElement('iframe');"
           "  frame.src = " +
           target +
           ";"
           "  document.body.appendChild(frame); frame.remove();"
           "}, " +
           std::to_string(everyMs) + "); return 0; }</script></body>";
}

void BM_SteadyBridgeFramesFrames(benchmark::State& state)
{
    runCase(state, steadyPage("'game://call?' + (n++)", 16), "start()", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_SteadyBlankFramesFrames(benchmark::State& state)
{
    runCase(state, steadyPage("'about:blank'", 16), "start()", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_SmallBridgeURLFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), bridgeFrameScript(64), Stop::Never);
}

void BM_HugeBridgeURLFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), bridgeFrameScript(std::size_t(64) << 20), Stop::Always);
    state.SetLabel("peer: BM_SmallBridgeURLFrames");
}

// Dialogs and a script's result of 256 MiB, and a dialog of one byte: the
// worst frame is the one the text arrives in.
void BM_SmallAlertFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "alert('a'); 0", Stop::Never);
}

void BM_HugeAlertFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "alert('a'.repeat(256 << 20)); 0", Stop::Either);
    state.SetLabel("peer: BM_SmallAlertFrames");
}

void BM_HugeConfirmFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "confirm('c'.repeat(256 << 20)); 0", Stop::Either);
    state.SetLabel("peer: BM_SmallAlertFrames");
}

void BM_HugeTitleReadBackFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "document.title = 't'.repeat(256 << 20); document.title", Stop::Either);
    state.SetLabel("peer: BM_SmallAlertFrames");
}

void BM_HugeTitleFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "document.title = 't'.repeat(256 << 20); 0", Stop::Always);
    state.SetLabel("peer: BM_SmallAlertFrames");
}

void BM_HugeResultReadBackFrames(benchmark::State& state)
{
    runCase(state, pageWith(kCalmTick), "window.big = 'r'.repeat(512 << 20); big", Stop::Never);
    state.SetLabel("peer: BM_SmallAlertFrames");
}

void BM_HistoryURLsReloadedFrames(benchmark::State& state)
{
    const std::string html = "<title>history</title><body><p>history</p><script>"
                             "history.pushState({}, '', '?' + 'p'.repeat(30 << 20));</script></body>";
    runCase(state, html, "", Stop::Always, true);
    state.SetLabel("floor: BM_CalmPageFrames");
}

} // namespace

BENCHMARK(BM_CalmPageFrames)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodingPageFrames)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodingBlankFramesFrames)->UseManualTime()->Iterations(kBlankFloodFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyBridgeFramesFrames)->UseManualTime()->Iterations(kSteadyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyBlankFramesFrames)->UseManualTime()->Iterations(kSteadyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallBridgeURLFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeBridgeURLFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallAlertFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeAlertFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeConfirmFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeTitleReadBackFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeTitleFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeResultReadBackFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryURLsReloadedFrames)->UseManualTime()->Iterations(kSteadyFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
