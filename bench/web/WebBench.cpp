// Game frames beside a web view on a 60 Hz loop (each frame is
// Director::mainLoop: the view reading its host's reports, bridge calls and
// navigation questions, the newest picture uploaded, the scene drawn; the
// rest of the 16.7 ms slot is slept, as a game waiting for the display does,
// so the host and the engine's processes run between frames), on a headless
// surface of 1280 x 720. Time per frame; counters give the mean and the
// worst frame, the frames over 50 ms (and, by the frame loop's own processor
// time, which a busy machine's other processes do not add to, the worst frame
// and those over 50 ms), how much the program's resident memory grew
// (rss_peak_growth_mb; the host's own peak in host_peak_mb, its network
// process's resident peak in network_peak_mb, and the peak of the host and
// every process below it together, by proportional size, in
// browser_peak_mb) and the frame the page failed in.
//
// The picture path, beside the peer that runs the browser engine's side of
// the view in this program (PeerView: frames copied as the engine hands them
// over on the GLib main context, pumped at most 64 dispatches or 4 ms a
// frame, converted and uploaded at paint time, as the view did before it had
// a host):
//   BM_AnimatedPageHostFrames / BM_AnimatedPagePeerFrames: a page of
//          1280 x 720 whose background and a box change every animation
//          frame (60 a second); cpu_ms_per_frame (this process, every
//          thread), main_cpu_ms_per_frame (the frame loop's thread) and
//          pictures_per_second (pictures that arrived);
//   BM_FirstPictureHost / BM_FirstPicturePeer: a fresh view each
//          iteration, the time from its making to its first picture of its
//          size (the host's start included).
// A page flooding navigations:
//   BM_FloodingPageFrames: 50 frames aimed at 64 KB bridge URLs made and
//          dropped every 5 ms, started by a script just before the first
//          timed frame and running until the navigation budget stops the
//          page; then the remaining frames with the stopped page;
//   BM_FloodingBlankFramesFrames: the same with frames of about:blank
//          (short URLs: the count of navigations is what the page passes);
//   floor: BM_CalmPageFrames, the same page whose timer changes a line of
//          text instead (scripts and repaints, no navigation); for the long
//          cases BM_CalmPageLongFrames, the same for five minutes.
// A page making and dropping one frame every 16 ms, for ten minutes: under
// the navigation budget's rates, but the engine keeps what it asked about
// each dropped frame until the web process ends, so its process's life is
// bounded too:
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
//          game that reloads a failed page does, for eight minutes;
//   peer:  BM_SmallAlertFrames, an alert of one character.
// What a page makes the engine copy past the guards of its web process:
//   BM_BareFrameHistoryURLsReloadedFrames: history URLs of 30 M characters
//          pushed through the functions of a frame sandboxed without
//          scripts (no guard is set there), the page loaded again on each
//          failure, for five minutes;
//   BM_BareFrameTitleFrames, BM_BareFrameAlertFrames: a title and an alert
//          of 256 MiB through that frame;
//   BM_HugeFragmentFrames, BM_HugeFragmentReplaceFrames,
//   BM_HugeFragmentLinkFrames: a fragment of 256 M characters set, replaced
//          and followed through a link;
//   BM_StateObjectsReloadedFrames: a state object of 30 M characters
//          pushed every second, the page loaded again on each failure, for
//          eight minutes;
//   BM_ShadowRootFramesFrames: a frame made and dropped inside a shadow
//          root every 16 ms, for ten minutes;
//   BM_LoopingPageFrames: a page whose script never returns, loaded again
//          on each failure;
//   floor: BM_CalmPageFrames.
// What a page takes of the machine through the browser's other threads and
// processes:
//   BM_LoopingWorkersFrames, BM_LoopingSharedWorkersFrames: sixteen workers,
//          dedicated or shared, spinning in `while (true)` (the page's main
//          thread free);
//   BM_KeptBlobsFrames: a Blob of 16 MiB kept every 50 ms (their bytes live
//          in the network process);
//   floor: BM_CalmPageFrames.
// A huge bridge URL:
//   BM_HugeBridgeURLFrames: one frame aimed at a 64 MB bridge URL, made by a
//          script just before the first timed frame;
//   peer:  BM_SmallBridgeURLFrames, the same with a bridge URL of 64 bytes.
// What the game takes from its host in bulk, and the loads it asks for:
//   BM_AnswerAtBoundFrames: a script's answer at its bound (1,048,576
//          characters of three bytes each, made by the page as it loaded),
//          read back on the first timed frame and kept as a script keeps it;
//   BM_LeavingBridgingPageFrames: a page making a bridge call from its main
//          frame every 20 ms, which the game leaves on the first timed frame
//          for a page of its own (loaded_at_frame: the frame its finish came
//          in; a failure fails the case);
//   floor: BM_CalmPageFrames.
// Every case's rss_hwm_growth_mb is the program's peak resident size over
// its timed frames, read from the kernel's high-water mark (so a peak within
// one frame counts), beside the resident size before them.
// Every case starts a fresh view and waits (untimed) for its page to load
// and for the web processes of the case before it to end.
// E2D_BENCH_LONG_FRAMES sets the frames of the long cases (a quicker look).

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/GLView.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/NativeOverlay.h"
#include "platform/linux/NativeViewPainter.h"
#include "platform/linux/webview/WebViewLinux.h"
#include "support/WebProcesses.h"
#include "ui/views/WebView.h"
#include "ui/views/WebViewImpl.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using e2d::experimental::ui::WebView;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Four seconds of 60 Hz frames for a flooding page and its floor.
constexpr int kFrames = 240;
// Fifteen for a page flooding frames of about:blank: each such frame's first
// navigation holds the page until the game has answered the should-start
// question (a frame of the game at most), so the navigations' budget fills
// in seconds.
constexpr int kBlankFloodFrames = 900;
// Fifteen for a huge bridge URL, a huge text and their peers: the page
// takes seconds to make the text and the engine to hand it over.
constexpr int kHugeFrames = 900;
// Ten seconds of an animated page.
constexpr int kAnimatedFrames = 600;
// The long cases: five, eight and ten minutes (E2D_BENCH_LONG_FRAMES: one
// other count for all of them, for a quicker look).
int longFrames(int frames)
{
    const char* text = std::getenv("E2D_BENCH_LONG_FRAMES");
    return text ? std::atoi(text) : frames;
}
const int kFiveMinutes = longFrames(18000);
const int kEightMinutes = longFrames(28800);
const int kTenMinutes = longFrames(36000);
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

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

bool ready(benchmark::State& state, e2d::Director*& director)
{
    if (!e2d::WebViewLinux::isEngineAvailable()) {
        state.SkipWithError("the browser engine's off-screen backend is not installed");
        return false;
    }
    director = benchDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return false;
    }
    if (!frameUntil(
            director, [] { return e2d::test::webProcessChildren().empty() && e2d::test::webViewHosts().empty(); },
            15.0)) {
        state.SkipWithError("the web process of the case before did not end");
        return false;
    }
    return true;
}

// The peer: the browser engine's side of a view in this program, as the
// web view ran it before it had a host. The engine's frames are copied as
// they arrive (on the default GLib main context, pumped a bounded amount
// per frame) and converted and uploaded at paint time.
class PeerView : public e2d::NativeOverlay {
public:
    static bool engineStarts()
    {
        static const bool s_starts = wpe_loader_init("libWPEBackend-fdo-1.0.so.1") && wpe_fdo_initialize_shm();
        return s_starts;
    }

    PeerView(int width, int height)
    {
        static const wpe_view_backend_exportable_fdo_client kClient = {nullptr, nullptr, &PeerView::onFrame, nullptr,
                                                                       nullptr};
        _exportable = wpe_view_backend_exportable_fdo_create(&kClient, this, static_cast<std::uint32_t>(width),
                                                             static_cast<std::uint32_t>(height));
        wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(_exportable);
        wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                         wpe_view_activity_state_in_window);
        WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(
            backend,
            [](gpointer data) {
                wpe_view_backend_exportable_fdo_destroy(static_cast<wpe_view_backend_exportable_fdo*>(data));
            },
            _exportable);
        _context = webkit_web_context_new_ephemeral();
        _view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context", _context, nullptr));
        setOverlayFrame(e2d::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        setHidden(false);
        addToView();
    }

    ~PeerView() override
    {
        removeFromView();
        _gone = true;
        webkit_web_view_terminate_web_process(_view);
        g_object_unref(_view);
        g_object_unref(_context);
        // What the engine still has to say about the view it let go.
        for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
        if (_texture)
            glDeleteTextures(1, &_texture);
    }

    void load(const std::string& html) { webkit_web_view_load_html(_view, html.c_str(), "about:blank"); }
    int pictures() const { return _pictures; }

protected:
    void tick() override
    {
        const auto start = Clock::now();
        for (int i = 0; i < 64; ++i) {
            if (!g_main_context_iteration(nullptr, FALSE))
                break;
            if (Clock::now() - start > std::chrono::milliseconds(4))
                break;
        }
    }

    void paint(e2d::NativeViewPainter& painter, const e2d::GLView& view) override
    {
        if (_width == 0)
            return;
        if (_dirty) {
            // As the view converted it then, at its opacity (here 1).
            _rgba.resize(_pixels.size());
            const unsigned factor = static_cast<unsigned>(_alpha * 255.0f + 0.5f);
            for (std::size_t i = 0; i < _pixels.size(); i += 4) {
                _rgba[i] = static_cast<std::uint8_t>(_pixels[i + 2] * factor / 255);
                _rgba[i + 1] = static_cast<std::uint8_t>(_pixels[i + 1] * factor / 255);
                _rgba[i + 2] = static_cast<std::uint8_t>(_pixels[i] * factor / 255);
                _rgba[i + 3] = static_cast<std::uint8_t>(_pixels[i + 3] * factor / 255);
            }
            e2d::NativeViewPainter::uploadTexture(_texture, _textureWidth, _textureHeight, _rgba.data(), _width,
                                                  _height);
            _dirty = false;
        }
        painter.drawTexture(frameInPixels(view), _texture);
    }

private:
    static void onFrame(void* data, wpe_fdo_shm_exported_buffer* buffer)
    {
        auto* peer = static_cast<PeerView*>(data);
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        if (shm && !peer->_gone) {
            const int width = wl_shm_buffer_get_width(shm);
            const int height = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            wl_shm_buffer_begin_access(shm);
            const auto* argb = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
            peer->_pixels.resize(static_cast<std::size_t>(width) * height * 4);
            for (int row = 0; row < height; ++row)
                std::memcpy(&peer->_pixels[static_cast<std::size_t>(row) * width * 4],
                            argb + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
            wl_shm_buffer_end_access(shm);
            peer->_width = width;
            peer->_height = height;
            peer->_dirty = true;
            ++peer->_pictures;
        }
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(peer->_exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(peer->_exportable);
    }

    wpe_view_backend_exportable_fdo* _exportable = nullptr;
    WebKitWebContext* _context = nullptr;
    WebKitWebView* _view = nullptr;
    bool _gone = false;
    float _alpha = 1.0f;
    std::vector<std::uint8_t> _pixels;
    std::vector<std::uint8_t> _rgba;
    int _width = 0;
    int _height = 0;
    bool _dirty = false;
    int _pictures = 0;
    GLuint _texture = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
};

// A page of the surface's size whose background and a box change at every
// animation frame: a new picture 60 times a second.
const std::string kAnimatedPage =
    "<body style='margin:0;width:1280px;height:720px;overflow:hidden'><div id='box' style='position:absolute;"
    "width:200px;height:200px;background:#ff0000'></div><script>var t = 0; function step() { t++;"
    "box.style.transform = 'translate(' + (t * 7 % 1000) + 'px,' + (t * 3 % 500) + 'px)';"
    "document.body.style.background = 'hsl(' + (t % 360) + ', 50%, 50%)'; requestAnimationFrame(step); }"
    "requestAnimationFrame(step);</script></body>";

// The timed frames of an animated page; `pictures` counts those that arrived.
void timeAnimatedFrames(benchmark::State& state, e2d::Director* director, const std::function<int()>& pictures)
{
    // The page runs a second before the timing starts.
    frameUntil(
        director, [] { return false; }, 1.0);
    const int picturesBefore = pictures();
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double mainBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    int frames = 0;
    double worst = 0.0;
    for (auto _ : state) {
        const auto frameStart = Clock::now();
        director->mainLoop();
        const double seconds = std::chrono::duration<double>(Clock::now() - frameStart).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        ++frames;
        std::this_thread::sleep_until(frameStart + kSlot);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_ms_per_frame"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) * 1000.0 / frames;
    state.counters["main_cpu_ms_per_frame"] = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore) * 1000.0 / frames;
    state.counters["pictures_per_second"] = (pictures() - picturesBefore) / wall;
    state.counters["frame_ms_worst"] = worst * 1000.0;
}

WebView* fullView(e2d::Scene* scene)
{
    WebView* web = WebView::create();
    web->setContentSize(e2d::Size(kWidth, kHeight));
    web->setAnchorPoint(e2d::Vec2::ZERO);
    web->setPosition(e2d::Vec2::ZERO);
    scene->addChild(web);
    return web;
}

e2d::WebViewLinux* nativeOf(WebView* web)
{
    return static_cast<e2d::WebViewLinux*>(web->getImpl()->getNativeView());
}

void BM_AnimatedPageHostFrames(benchmark::State& state)
{
    e2d::Director* director = nullptr;
    if (!ready(state, director))
        return;
    WebView* web = fullView(director->getRunningScene());
    web->loadHTMLString(kAnimatedPage);
    if (!frameUntil(
            director, [&] { return nativeOf(web)->framesReceived() > 0; }, 30.0)) {
        state.SkipWithError("no picture came");
    } else {
        timeAnimatedFrames(state, director, [&] { return nativeOf(web)->framesReceived(); });
    }
    web->removeFromParent();
    director->mainLoop();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    state.SetLabel("peer: BM_AnimatedPagePeerFrames");
}

void BM_AnimatedPagePeerFrames(benchmark::State& state)
{
    e2d::Director* director = nullptr;
    if (!ready(state, director))
        return;
    if (!PeerView::engineStarts()) {
        state.SkipWithError("the browser engine does not start in this program");
        return;
    }
    {
        PeerView peer(kWidth, kHeight);
        peer.load(kAnimatedPage);
        if (!frameUntil(
                director, [&] { return peer.pictures() > 0; }, 30.0)) {
            state.SkipWithError("no picture came");
            return;
        }
        timeAnimatedFrames(state, director, [&] { return peer.pictures(); });
    }
    // The peer's processes end on the pumps after.
    frameUntil(
        director, [] { return e2d::test::webProcessChildren().empty(); }, 15.0);
}

// A fresh view each iteration: the time to its first picture of the view's
// size (a page may first paint at the size the view had before its frame
// was set, a picture of a pixel).
void BM_FirstPictureHost(benchmark::State& state)
{
    e2d::Director* director = nullptr;
    if (!ready(state, director))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        WebView* web = fullView(director->getRunningScene());
        web->loadHTMLString(kAnimatedPage);
        const bool came = frameUntil(
            director, [&] { return nativeOf(web)->pageFrameWidth() == kWidth; }, 30.0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        web->removeFromParent();
        director->mainLoop();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        if (!came) {
            state.SkipWithError("no picture came");
            return;
        }
        state.PauseTiming();
        frameUntil(
            director, [] { return e2d::test::webViewHosts().empty(); }, 15.0);
        state.ResumeTiming();
    }
}

void BM_FirstPicturePeer(benchmark::State& state)
{
    e2d::Director* director = nullptr;
    if (!ready(state, director))
        return;
    if (!PeerView::engineStarts()) {
        state.SkipWithError("the browser engine does not start in this program");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        bool came = false;
        {
            PeerView peer(kWidth, kHeight);
            peer.load(kAnimatedPage);
            came = frameUntil(
                director, [&] { return peer.pictures() > 0; }, 30.0);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        }
        if (!came) {
            state.SkipWithError("no picture came");
            return;
        }
        frameUntil(
            director, [] { return e2d::test::webProcessChildren().empty(); }, 15.0);
    }
}

// A page whose timer starts when a script calls start(); `tick` runs every 5 ms.
std::string pageWith(const std::string& tick)
{
    return "<title>bench</title><body><p id='line'>0</p><script>var n = 0;"
           "function start() { setInterval(function() {" +
           tick + "}, 5); return 0; }</script></body>";
}

// A page whose script runs once it has loaded (again at each load).
std::string pageRunning(const std::string& script)
{
    return "<title>bench</title><body><p id='line'>0</p><script>onload = function () { setTimeout(function () {" +
           script + "}, 50); };</script></body>";
}

// A frame sandboxed without scripts, whose own functions its parent takes.
const std::string kBareFrame = "var f = document.createElement('iframe'); f.sandbox = 'allow-same-origin';"
                               "document.body.appendChild(f); var w = f.contentWindow;";
const std::string kHugeFragment = "'h'.repeat(256 << 20)";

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

// The peaks of a view's browser: its network process's resident size, and
// what the host and every process below it use together (proportional set
// sizes, so pages the processes share count once), looked at ten times a
// second.
struct BrowserPeaks {
    std::size_t network = 0;
    std::size_t total = 0;
    Clock::time_point looked;
};

void lookAtBrowser(int host, BrowserPeaks& peaks)
{
    if (host <= 0 || Clock::now() - peaks.looked < std::chrono::milliseconds(100))
        return;
    peaks.looked = Clock::now();
    std::size_t network = 0;
    peaks.total = std::max(peaks.total, e2d::test::browserBytes(host, &network));
    peaks.network = std::max(peaks.network, network);
}

// One case: a fresh view with `html` loaded, then `script` sent and the
// state's iterations as timed frames. `stop`: whether the page must fail
// within them, must not, or either.
enum class Stop { Never, Always, Either };

// What the game does just before the first timed frame (instead of sending `script`).
using Start = std::function<void(WebView*)>;

std::size_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return static_cast<std::size_t>(std::atoll(line.c_str() + std::strlen(field))) * 1024;
    return 0;
}

// With `reloadOnFail`, a failed page is loaded again on the next frame.
void runCase(benchmark::State& state, const std::string& html, const std::string& script, Stop stop,
             bool reloadOnFail = false, const Start& start = nullptr)
{
    e2d::Director* director = nullptr;
    if (!ready(state, director))
        return;
    e2d::Scene* scene = director->getRunningScene();
    WebView* web = WebView::create();
    web->setContentSize(e2d::Size(200, 150));
    web->setAnchorPoint(e2d::Vec2::ZERO);
    web->setPosition(e2d::Vec2(28, 53));
    web->setJavascriptInterfaceScheme("game");
    bool finished = false;
    int failedAt = -1;
    int finishedAt = -1;
    int frame = -1;
    long bridgeCalls = 0;
    long failures = 0;
    web->setOnDidFinishLoading([&](WebView*, const std::string&) {
        finished = true;
        if (frame >= 0 && finishedAt < 0)
            finishedAt = frame;
    });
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
    std::size_t hostMost = 0;
    BrowserPeaks browser;
    double worst = 0.0, total = 0.0, worstCpu = 0.0;
    int worstFrame = -1;
    int overGoal = 0, cpuOverGoal = 0;
    // The high-water mark starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    if (start)
        start(web);
    else if (!script.empty())
        web->evaluateJS(script);
    frame = 0;
    long reloaded = 0;
    for (auto _ : state) {
        if (reloadOnFail && reloaded < failures) {
            reloaded = failures;
            web->loadHTMLString(html);
        }
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        director->mainLoop();
        const auto end = Clock::now();
        const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        overGoal += seconds > kFrameGoalSeconds ? 1 : 0;
        // The frame loop's own work; a wall time past it is time the
        // machine gave to other processes.
        worstCpu = std::max(worstCpu, cpu);
        cpuOverGoal += cpu > kFrameGoalSeconds ? 1 : 0;
        if (seconds > worst) {
            worst = seconds;
            worstFrame = frame;
        }
        most = std::max(most, e2d::test::residentBytes(::getpid()));
        if (const int host = nativeOf(web)->hostPid())
            hostMost = std::max(hostMost, e2d::test::residentBytes(host));
        lookAtBrowser(nativeOf(web)->hostPid(), browser);
        ++frame;
        std::this_thread::sleep_until(start + kSlot);
    }
    const std::size_t after = e2d::test::residentBytes(::getpid());
    const std::size_t highWater = statusBytes("VmHWM:");
    state.counters["frame_ms_mean"] = frame ? total * 1000.0 / frame : 0.0;
    state.counters["frame_ms_worst"] = worst * 1000.0;
    state.counters["worst_at_frame"] = worstFrame;
    state.counters["frames_over_50ms"] = overGoal;
    state.counters["frame_cpu_ms_worst"] = worstCpu * 1000.0;
    state.counters["frames_cpu_over_50ms"] = cpuOverGoal;
    state.counters["rss_peak_growth_mb"] = static_cast<double>(most - before) / kMiB;
    state.counters["rss_end_growth_mb"] = (static_cast<double>(after) - static_cast<double>(before)) / kMiB;
    state.counters["rss_hwm_growth_mb"] = (static_cast<double>(highWater) - static_cast<double>(before)) / kMiB;
    state.counters["loaded_at_frame"] = finishedAt;
    state.counters["rss_before_mb"] = static_cast<double>(before) / kMiB;
    state.counters["host_peak_mb"] = static_cast<double>(hostMost) / kMiB;
    state.counters["network_peak_mb"] = static_cast<double>(browser.network) / kMiB;
    state.counters["browser_peak_mb"] = static_cast<double>(browser.total) / kMiB;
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

void BM_CalmPageLongFrames(benchmark::State& state)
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

void BM_BareFrameHistoryURLsReloadedFrames(benchmark::State& state)
{
    runCase(
        state,
        pageRunning(kBareFrame + "w.History.prototype.pushState.call(history, {}, '', '?' + 'p'.repeat(30 << 20));"),
        "", Stop::Always, true);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_BareFrameTitleFrames(benchmark::State& state)
{
    runCase(state,
            pageRunning(kBareFrame + "Object.getOwnPropertyDescriptor(w.Document.prototype, 'title')"
                                     ".set.call(document, 't'.repeat(256 << 20));"),
            "", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_BareFrameAlertFrames(benchmark::State& state)
{
    runCase(state, pageRunning(kBareFrame + "w.alert.call(window, 'a'.repeat(256 << 20));"), "", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_HugeFragmentFrames(benchmark::State& state)
{
    runCase(state, pageRunning("location.hash = " + kHugeFragment + ";"), "", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_HugeFragmentReplaceFrames(benchmark::State& state)
{
    runCase(state, pageRunning("location.replace('#' + " + kHugeFragment + ");"), "", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_HugeFragmentLinkFrames(benchmark::State& state)
{
    runCase(state,
            pageRunning("var a = document.createElement('a'); a.href = '#' + " + kHugeFragment +
                        "; document.body.appendChild(a); a.click();"),
            "", Stop::Always);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_StateObjectsReloadedFrames(benchmark::State& state)
{
    runCase(state, pageRunning("setInterval(function () { history.pushState('s'.repeat(30 << 20), ''); }, 1000);"), "",
            Stop::Either, true);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_ShadowRootFramesFrames(benchmark::State& state)
{
    runCase(state,
            pageRunning("setInterval(function () { var d = document.createElement('div');"
                        "var r = d.attachShadow({ mode: 'open' }); var f = document.createElement('iframe');"
                        "f.src = 'about:blank'; r.appendChild(f); document.body.appendChild(d); d.remove(); }, 16);"),
            "", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_AnswerAtBoundFrames(benchmark::State& state)
{
    const std::string make = "<script>window.large = '\\u20ac'.repeat(" +
                             std::to_string(e2d::WebViewLinux::kMaxScriptResultCharacters) + ");</script>";
    std::string kept;
    runCase(state, pageWith(kCalmTick) + make, "", Stop::Never, false, [&kept](WebView* web) {
        web->evaluateJS("start(); large", [&kept](WebView*, bool ok, const std::string& text) {
            if (ok)
                kept = text;
        });
    });
    state.counters["answer_mb"] = static_cast<double>(kept.size()) / kMiB;
    if (kept.size() != 3 * e2d::WebViewLinux::kMaxScriptResultCharacters)
        state.SkipWithError("the answer did not come whole");
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_LeavingBridgingPageFrames(benchmark::State& state)
{
    const std::string bridging = "<title>bench</title><body><p id='line'>0</p><script>var n = 0;"
                                 "setInterval(function() { location.href = 'game://tick?' + (n++); }, 20);</script>"
                                 "</body>";
    runCase(state, bridging, "", Stop::Never, false,
            [](WebView* web) { web->loadHTMLString("<title>left for</title><body><p>the game's page</p></body>"); });
    if (state.counters["loaded_at_frame"] < 0)
        state.SkipWithError("the game's page did not load");
    state.SetLabel("floor: BM_CalmPageFrames");
}

// Sixteen workers spinning in `while (true)`, dedicated or shared: the
// page's main thread still answers.
const std::string kSpinningWorkers =
    "var spin = URL.createObjectURL(new Blob(['while (true) {}'], { type: 'text/javascript' }));"
    "for (var i = 0; i < 16; i++) new Worker(spin);";
const std::string kSpinningSharedWorkers = "for (var i = 0; i < 16; i++) new SharedWorker(URL.createObjectURL("
                                           "new Blob(['while (true) {} // ' + i], { type: 'text/javascript' })));";

void BM_LoopingWorkersFrames(benchmark::State& state)
{
    runCase(state, pageRunning(kSpinningWorkers), "", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_LoopingSharedWorkersFrames(benchmark::State& state)
{
    runCase(state, pageRunning(kSpinningSharedWorkers), "", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

// A page keeping one Blob of 16 MiB every 50 ms: the blobs' bytes live in
// the browser's network process.
void BM_KeptBlobsFrames(benchmark::State& state)
{
    runCase(state,
            pageRunning("var kept = []; setInterval(function () {"
                        "kept.push(new Blob([new Uint8Array(16 << 20)])); }, 50);"),
            "", Stop::Either);
    state.SetLabel("floor: BM_CalmPageFrames");
}

void BM_LoopingPageFrames(benchmark::State& state)
{
    runCase(state, pageRunning("while (true) {}"), "", Stop::Always, true);
    state.SetLabel("floor: BM_CalmPageFrames");
}

} // namespace

BENCHMARK(BM_AnimatedPageHostFrames)->UseManualTime()->Iterations(kAnimatedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedPagePeerFrames)->UseManualTime()->Iterations(kAnimatedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPictureHost)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPicturePeer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalmPageFrames)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalmPageLongFrames)->UseManualTime()->Iterations(kFiveMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodingPageFrames)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodingBlankFramesFrames)->UseManualTime()->Iterations(kBlankFloodFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyBridgeFramesFrames)->UseManualTime()->Iterations(kTenMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyBlankFramesFrames)->UseManualTime()->Iterations(kTenMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallBridgeURLFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeBridgeURLFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallAlertFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeAlertFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeConfirmFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeTitleReadBackFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeTitleFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeResultReadBackFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryURLsReloadedFrames)->UseManualTime()->Iterations(kEightMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFrameHistoryURLsReloadedFrames)
    ->UseManualTime()
    ->Iterations(kFiveMinutes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFrameTitleFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFrameAlertFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeFragmentFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeFragmentReplaceFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeFragmentLinkFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateObjectsReloadedFrames)->UseManualTime()->Iterations(kEightMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowRootFramesFrames)->UseManualTime()->Iterations(kTenMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopingWorkersFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopingSharedWorkersFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptBlobsFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopingPageFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerAtBoundFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeavingBridgingPageFrames)->UseManualTime()->Iterations(kHugeFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
