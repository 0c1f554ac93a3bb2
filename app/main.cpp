// The client's entry: starts the game on a resource root (headless by
// default, in a window when asked), runs N frames (in a window: until it is
// closed, unless a count is given) and writes a screenshot of the last one
// (headless always, in a window when asked) and of any other chosen frames;
// prints the frame times. A URL given on the command line is handed to the
// application as a URL to open, as a desktop's URL handler does.

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/ChannelService.h"
#include "platform/CrashReporter.h"
#include "platform/FileUtils.h"
#include "platform/FrameDrawnSeam.h"
#include "platform/FrameDriver.h"
#include "platform/GLSurface.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/LocalChannelService.h"
#include "platform/linux/LocalCrashReporter.h"
#include "renderer/Renderer.h"
#include "renderer/images/Image.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Exit statuses besides 0 (a screenshot was written).
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFirstScriptStopped = 3;
constexpr int kExitFirstScriptFailed = 4;

// The script errors of the run as the script engine counts them: each
// failed call into the scripts (an error repeated by one function counts
// each time, though the log writes its repeats once a second) and each
// script that did not load.
class ScriptErrorWatch {
public:
    int errors() const
    {
        e2d::LuaEngine* engine = e2d::LuaEngine::peekInstance();
        const std::uint64_t count = engine ? engine->getLuaStack()->getScriptErrorCount() : 0;
        return static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
    }
};

// What a headless run writes its last frame to when no file is named. A
// window shows its frames, so it writes a picture only when asked: a window
// run started from any folder leaves that folder as it found it.
constexpr const char* kHeadlessScreenshot = "screenshot.png";

// The program's own lines, on its standard output or error, escaped as every
// log line is (StringUtils::escapeLogLine): they echo what the user gave (an
// argument, a file name, a value of demo.conf), and none of those bytes may
// steer the terminal.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void say(std::FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line;
    if (n > 0) {
        line.resize(static_cast<std::size_t>(n));
        std::vsnprintf(&line[0], line.size() + 1, format, again);
    }
    va_end(again);
    e2d::StringUtils::escapeLogLine(line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

// Hands each frame the director draws, a transition's included, to
// `onFrame` while it lives.
class FrameWatch : public e2d::FrameDrawnSeam {
public:
    explicit FrameWatch(std::function<void()> onFrame) : _onFrame(std::move(onFrame)), _replaced(install(this)) {}
    ~FrameWatch() override { install(_replaced); }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    void frameDrawn() override { _onFrame(); }

private:
    std::function<void()> _onFrame;
    e2d::FrameDrawnSeam* _replaced;
};

struct Shot {
    int frame = 0;
    std::string file;
    std::vector<uint8_t> pixels;
};

struct Options {
    std::string resourceRoot = "res";
    // Empty: no picture of the last frame (a window run without
    // --screenshot).
    std::string screenshot;
    bool screenshotGiven = false;
    // 0: until the window is closed. Without --frames, 1 headless and 0 in
    // a window.
    int frames = 1;
    bool framesGiven = false;
    bool window = false;
    std::vector<Shot> shots; // besides the last frame's
    bool openURLGiven = false;
    std::string openURL;
};

void printHelp()
{
    std::puts("usage: e2d-client [--res DIR] [--screenshot FILE] [--frames N] [--shot N:FILE]... [--window]\n"
              "                  [--open-url URL]\n"
              "  --res DIR          resource root: main.lua or main.luac, demo.conf, channel.conf (default: res)\n"
              "  --screenshot FILE  PNG written after the last frame (default: screenshot.png headless; a\n"
              "                     window run writes none unless asked)\n"
              "  --frames N         frames to run before the screenshot (default: 1 headless; in a window,\n"
              "                     until the window is closed). A window closed sooner ends the run there.\n"
              "  --shot N:FILE      also write frame N as a PNG (N at most the --frames count); may be repeated.\n"
              "                     Frame N shows the game after N-1 updates: the first frame starts the\n"
              "                     scene the first script runs and calls none of its updates or timers\n"
              "  --window           draw in a window (needs a display) instead of headless\n"
              "  --open-url URL     once the game has started, hand it URL as a URL to open (passed on to\n"
              "                     the channel service, as a desktop's URL handler would); at most 8192\n"
              "                     printable ASCII characters with a scheme, anything else is refused\n"
              "                     with a log line and the game runs without it\n"
              "  --help             this text\n"
              "Without demo.conf in the resource root the default settings are used.\n"
              "The first script is main.lua, or main.luac when there is no main.lua (in the resource root\n"
              "or its src folder). In the scripts print writes nothing; release_print writes its line to\n"
              "the log (standard output, as \"[LUA-print] ...\").\n"
              "The folders of the screenshots must exist and be writable before the run.\n"
              "Every frame drawn counts towards --frames, --shot and the figures, a scene transition's too.\n"
              "After the run one line gives the frames drawn, their mean and 95th-percentile time\n"
              "and the script errors (each failed call into the scripts, repeats included, and each script\n"
              "that did not load).\n"
              "A game quits by ending the director: local d = cc.Director:getInstance(); d['end'](d)\n"
              "(end is a Lua keyword, hence the brackets; the director has no endToLua).\n"
              "environment:\n"
              "  E2D_WINDOW_BACKEND     with --window: sdl (default) or glfw, in either case; any other\n"
              "                         value makes no window and says why. A window needs DISPLAY or\n"
              "                         WAYLAND_DISPLAY (or SDL_VIDEODRIVER=offscreen with sdl)\n"
              "  E2D_WRITABLE_PATH      the writable path (preferences, script captures, saved render\n"
              "                         textures, local storage, downloads, console uploads); relative to\n"
              "                         the folder the client runs in; default $XDG_DATA_HOME/e2d-client/,\n"
              "                         else ~/.local/share/e2d-client/; made on first use. One client at\n"
              "                         a time writes the preferences there: another one says which holds\n"
              "                         them and keeps its own in memory only\n"
              "  E2D_SCREEN_DPI         the screen density the game is told, a whole number 1..10000\n"
              "                         (default 163; it is never measured)\n"
              "  E2D_URL_OPENER         the program that opens the game's http(s) URLs, run without a shell\n"
              "                         (default xdg-open)\n"
              "  E2D_WEBVIEW_MEMORY_MB  memory limit of a web view's browser (its host, web and network\n"
              "                         processes together), digits only, 256..65536 (default 1024)\n"
              "  LC_ALL, LANG           the game's language: the language code of LC_ALL, or of LANG when\n"
              "                         LC_ALL is unset or empty (fr of fr_FR.UTF-8); English for C, POSIX\n"
              "                         or neither\n"
              "  The demo game's scripts read E2D_DEMO_PORT (their server's port) and E2D_DEMO_STATS.\n"
              "exit status: 0 ran (the screenshot is of the last frame drawn, also when the window was\n"
              "               closed or the game ended the frame loop itself, as its quit does; a game\n"
              "               that quits before its first frame has run too, and writes no screenshot),\n"
              "             1 failure (a resource root that does not exist, is no folder or cannot be\n"
              "               read included),\n"
              "             2 bad arguments (a screenshot whose folder is missing or cannot be written\n"
              "               included, the default screenshot.png of a headless run too; refused before\n"
              "               the game starts),\n"
              "             3 the first script asked not to start the frame loop: its main chunk returned\n"
              "               true or a non-zero number (return true),\n"
              "             4 the first script failed: there is neither main.luac nor main.lua (nor in\n"
              "               src/), or main.lua is not a regular file (a FIFO, a folder), a broken link,\n"
              "               empty, larger than 2 GiB, or it cannot be read, or it does not compile or\n"
              "               decrypt, or its main chunk raised an error");
}

// True when the folder of the file exists and may be written; otherwise a
// line naming the option, the file and the reason. A null option: the file is
// the headless run's default picture, which the user did not name.
bool folderTakesFile(const char* option, const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat info {};
    const char* why = nullptr;
    if (file.empty() || slash + 1 == file.size())
        why = "names no file";
    else if (stat(folder.c_str(), &info) != 0)
        why = errno == ENOENT ? "its folder does not exist" : std::strerror(errno);
    else if (!S_ISDIR(info.st_mode))
        why = "its folder is not a folder";
    else if (access(folder.c_str(), W_OK | X_OK) != 0)
        why = "its folder may not be written";
    if (!why)
        return true;
    if (option)
        say(stderr, "e2d-client: %s '%s': %s", option, file.c_str(), why);
    else
        say(stderr,
            "e2d-client: the default screenshot '%s' of a headless run (its last frame, in the folder the "
            "client runs in) cannot be written: %s; name another file with --screenshot FILE",
            file.c_str(), why);
    return false;
}

bool parseArgs(int argc, char** argv, Options& out)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                say(stderr, "e2d-client: %s needs a value", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            printHelp();
            std::exit(0);
        } else if (a == "--res") {
            const char* v = next("--res");
            if (!v)
                return false;
            out.resourceRoot = v;
        } else if (a == "--screenshot") {
            const char* v = next("--screenshot");
            if (!v)
                return false;
            out.screenshot = v;
            out.screenshotGiven = true;
        } else if (a == "--frames") {
            const char* v = next("--frames");
            if (!v)
                return false;
            long long frames = 0;
            std::string why;
            if (!e2d::LaunchOptions::parseInteger(v, 1, std::numeric_limits<int>::max(), &frames, &why)) {
                say(stderr, "e2d-client: --frames '%s': %s", v, why.c_str());
                return false;
            }
            out.frames = static_cast<int>(frames);
            out.framesGiven = true;
        } else if (a == "--shot") {
            const char* v = next("--shot");
            if (!v)
                return false;
            const std::string text = v;
            const size_t colon = text.find(':');
            long long frame = 0;
            std::string why = "needs FRAME:FILE";
            if (colon == std::string::npos || colon + 1 == text.size() ||
                !e2d::LaunchOptions::parseInteger(text.substr(0, colon), 1, std::numeric_limits<int>::max(), &frame,
                                                  &why)) {
                say(stderr, "e2d-client: --shot '%s': %s", v, why.c_str());
                return false;
            }
            out.shots.push_back({static_cast<int>(frame), text.substr(colon + 1), {}});
        } else if (a == "--window") {
            out.window = true;
        } else if (a == "--open-url") {
            const char* v = next("--open-url");
            if (!v)
                return false;
            if (out.openURLGiven) {
                say(stderr, "e2d-client: --open-url may be given once");
                return false;
            }
            // Checked by the application when it is handed over: a bad URL
            // is refused there and the game still runs.
            out.openURL = v;
            out.openURLGiven = true;
        } else {
            say(stderr, "e2d-client: unknown argument '%s' (see --help)", a.c_str());
            return false;
        }
    }
    if (!out.framesGiven && out.window)
        out.frames = 0;
    if (!out.screenshotGiven && !out.window)
        out.screenshot = kHeadlessScreenshot;
    for (const Shot& shot : out.shots)
        if (out.frames > 0 && shot.frame > out.frames) {
            say(stderr, "e2d-client: --shot %d:%s is past the last frame (%d)", shot.frame, shot.file.c_str(),
                out.frames);
            return false;
        }
    // Every picture's folder is checked now rather than after the frames.
    if (!out.screenshot.empty() && !folderTakesFile(out.screenshotGiven ? "--screenshot" : nullptr, out.screenshot))
        return false;
    for (const Shot& shot : out.shots)
        if (!folderTakesFile("--shot", shot.file))
            return false;
    return true;
}

// Writes a frame read back from the screen (RGBA, rows top to bottom) as a
// PNG as the window shows it: opaque, its colours as they are and its alpha
// channel dropped, the way a script's captureScreen writes it.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    e2d::Image image;
    if (!image.initWithRawData(rgba.data(), static_cast<std::int64_t>(rgba.size()), width, height, 8, false) ||
        !image.saveImageToPNG(path, true)) {
        say(stderr, "e2d-client: cannot write %s (see the log above)", path.c_str());
        return false;
    }
    return true;
}

// Runs the launched game for the asked frames (or until the window is
// closed) and writes the chosen ones.
int runFrames(Options& options, e2d::AppController& controller, const ScriptErrorWatch& scriptErrors)
{
    // This platform's view: its surface gives the pixels back.
    auto* view = static_cast<e2d::GLViewImpl*>(controller.getViewController().getView());
    e2d::GLSurface* surface = view->getSurface();
    int framesDrawn = 0;
    bool gameEnded = false;
    bool lastFrameDrawn = false;
    std::vector<uint8_t> pixels;
    // Frame times: from one frame's end of drawing to the next one's, without
    // the reads of kept frames; the first 2^20 frames are counted.
    using Clock = std::chrono::steady_clock;
    constexpr std::size_t kTimedFrames = std::size_t{1} << 20;
    std::vector<double> frameMs;
    if (options.frames > 0)
        frameMs.reserve(std::min(static_cast<std::size_t>(options.frames), kTimedFrames));
    Clock::time_point last = Clock::now();
    // What the renderer drew in the last 100 frames (once the scene has
    // settled), kept round-robin since a window's last frame is not known
    // in advance.
    struct Drawn {
        long long batches = 0, vertices = 0;
    };
    constexpr std::size_t kDrawnFrames = 100;
    std::vector<Drawn> drawn;
    drawn.reserve(kDrawnFrames);
    // Frames are read after they are drawn and before the swap, while the
    // back buffer still holds them. They are told by the director itself:
    // its after-draw event goes through the event dispatcher, which a
    // running transition disables, and a transition's frames count as any
    // other's.
    const FrameWatch watch([&] {
        const Clock::time_point now = Clock::now();
        if (frameMs.size() < kTimedFrames)
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        ++framesDrawn;
        const e2d::Renderer* renderer = e2d::Director::getInstance()->getRenderer();
        const Drawn frame{renderer->getDrawnBatches(), renderer->getDrawnVertices()};
        if (drawn.size() < kDrawnFrames)
            drawn.push_back(frame);
        else
            drawn[static_cast<std::size_t>(framesDrawn - 1) % kDrawnFrames] = frame;
        for (Shot& shot : options.shots)
            if (shot.frame == framesDrawn)
                shot.pixels = surface->readPixels();
        // A game that ends the director (its "quit") does so while it
        // updates, before this frame is drawn: the next frame ends the
        // loop instead of drawing.
        if (e2d::Director::getInstance()->isEndRequested())
            gameEnded = true;
        // The close request arrives with the events this frame polled, so
        // this frame is the last one drawn.
        if (framesDrawn == options.frames || view->windowShouldClose() || gameEnded) {
            lastFrameDrawn = true;
            if (!options.screenshot.empty())
                pixels = surface->readPixels();
        }
        last = Clock::now();
    });
    // A game may end the director before any frame (its first script, or a
    // call the launch made into the scripts, quits at once): the first loop
    // then ends it instead of drawing.
    const bool endedBeforeFirstFrame = e2d::Director::getInstance()->isEndRequested();
    e2d::FrameDriver::getInstance()->run(options.frames);
    const int width = surface->getWidth(), height = surface->getHeight();
    // Closing the window ends the run as the last asked frame does.
    const bool closed = view->windowShouldClose();
    if (framesDrawn == 0 && endedBeforeFirstFrame) {
        // A game that ends itself has run, however soon.
        say(stdout, "e2d-client: the game ended the frame loop before its first frame");
        for (const Shot& shot : options.shots)
            say(stdout, "e2d-client: frame %d was not reached: %s not written", shot.frame, shot.file.c_str());
        if (options.screenshot.empty())
            say(stdout, "e2d-client: 0 frame(s), script errors %d, no screenshot (none was asked for)",
                scriptErrors.errors());
        else
            say(stdout,
                "e2d-client: 0 frame(s), script errors %d, no screenshot: %s not written (the game ended before "
                "its first frame)",
                scriptErrors.errors(), options.screenshot.c_str());
        return 0;
    }
    if (framesDrawn == 0) {
        say(stderr, "e2d-client: no frame was drawn%s", closed ? " before the window was closed" : "");
        return kExitFailure;
    }
    if (!lastFrameDrawn && !closed && !gameEnded) {
        say(stderr, "e2d-client: the frame loop stopped after %d of %d frame(s)", framesDrawn, options.frames);
        return kExitFailure;
    }
    if (gameEnded)
        say(stdout, "e2d-client: the game ended the frame loop after %d frame(s)", framesDrawn);
    else if (closed)
        say(stdout, "e2d-client: the window was closed after %d frame(s)", framesDrawn);
    for (const Shot& shot : options.shots) {
        if (shot.pixels.empty() && (closed || gameEnded)) {
            say(stdout, "e2d-client: frame %d was not reached: %s not written", shot.frame, shot.file.c_str());
            continue;
        }
        if (shot.pixels.empty() || !writePng(shot.file, shot.pixels, width, height))
            return kExitFailure;
        say(stdout, "e2d-client: frame %d, screenshot %s", shot.frame, shot.file.c_str());
    }
    std::string written = "no screenshot (none was asked for)";
    // Pixels are missing only when the window was closed while iconified,
    // with no frame drawn to read.
    if (!options.screenshot.empty())
        written = "no screenshot (the window was closed while iconified)";
    if (!pixels.empty()) {
        if (!writePng(options.screenshot, pixels, width, height))
            return kExitFailure;
        written =
            "screenshot " + options.screenshot + " (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    }
    double mean = 0, p95 = 0;
    if (!frameMs.empty()) {
        for (double ms : frameMs)
            mean += ms;
        mean /= static_cast<double>(frameMs.size());
        std::sort(frameMs.begin(), frameMs.end());
        p95 = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
    }
    long long drawnBatches = 0, drawnVertices = 0;
    for (const Drawn& frame : drawn) {
        drawnBatches += frame.batches;
        drawnVertices += frame.vertices;
    }
    const auto drawnFrames = static_cast<long long>(drawn.size());
    say(stdout, "e2d-client: the last %lld frame(s) drew %lld batches and %lld vertices a frame", drawnFrames,
        drawnBatches / drawnFrames, drawnVertices / drawnFrames);
    say(stdout, "e2d-client: %d frame(s), mean %.3f ms, p95 %.3f ms, script errors %d, %s", framesDrawn, mean, p95,
        scriptErrors.errors(), written.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArgs(argc, argv, options))
        return kExitUsage;
    struct stat rootInfo {};
    if (stat(options.resourceRoot.c_str(), &rootInfo) != 0) {
        say(stderr, "e2d-client: the resource root %s cannot be read: %s", options.resourceRoot.c_str(),
            std::strerror(errno));
        return kExitFailure;
    }
    if (!S_ISDIR(rootInfo.st_mode)) {
        say(stderr, "e2d-client: the resource root %s is not a folder", options.resourceRoot.c_str());
        return kExitFailure;
    }
    // Listed and entered: otherwise every file below it fails on its own
    // and the first to be read (the settings) would take the blame.
    if (access(options.resourceRoot.c_str(), R_OK | X_OK) != 0) {
        say(stderr, "e2d-client: the resource root %s cannot be read: %s", options.resourceRoot.c_str(),
            std::strerror(errno));
        return kExitFailure;
    }
    // Relative resource names resolve below this folder from now on.
    e2d::FileUtilsLinux::setResourceRoot(options.resourceRoot);
    e2d::LaunchOptions launch;
    launch.window = options.window;
    std::string error;
    const std::string settings = options.resourceRoot + "/demo.conf";
    struct stat settingsInfo {};
    const bool settingsFound = stat(settings.c_str(), &settingsInfo) == 0;
    if (!settingsFound && errno == ENOENT) {
        // A game folder may hold its scripts only.
        e2d::log("e2d-client: no %s: the default settings are used", settings.c_str());
    } else if (settingsFound && !S_ISREG(settingsInfo.st_mode)) {
        say(stderr, "e2d-client: cannot read %s: not a regular file", settings.c_str());
        return kExitFailure;
    } else if (!launch.loadFile(settings, &error)) {
        say(stderr, "e2d-client: %s", error.c_str());
        return kExitFailure;
    }
    ScriptErrorWatch scriptErrors;

    // The platform services this machine provides itself.
    e2d::LocalCrashReporter crashReporter;
    e2d::LocalChannelService channel;
    if (!channel.loadSettingsFile("channel.conf"))
        return kExitFailure;
    e2d::CrashReporter::install(&crashReporter);
    e2d::ChannelService::install(&channel);

    int status = kExitFailure;
    {
        e2d::AppDelegate app;
        {
            e2d::AppController controller;
            const bool launched = controller.didFinishLaunching(launch, &error);
            // As the platform does once launching is over, whatever the
            // first script did; a refused URL is logged and the game runs.
            if (launched && options.openURLGiven)
                controller.openURL(options.openURL, e2d::ValueMap{});
            if (!launched) {
                say(stderr, "e2d-client: %s", error.c_str());
            } else if (app.firstScriptMissing()) {
                std::fprintf(stderr,
                             "e2d-client: no first script: neither main.luac nor main.lua is in %s (or its src "
                             "folder): no frame is run",
                             options.resourceRoot.c_str());
                status = kExitFirstScriptFailed;
            } else if (app.firstScriptFailed()) {
                say(stderr, "e2d-client: the first script failed (see the log above): no frame is run");
                status = kExitFirstScriptFailed;
            } else if (!e2d::FrameDriver::getInstance()->isRunning()) {
                std::fprintf(stderr,
                             "e2d-client: the first script returned %s: the frame loop was not started (a first "
                             "script that returns true or a non-zero number asks for that)",
                             app.getFirstScriptResultShown().c_str());
                status = kExitFirstScriptStopped;
            } else {
                status = runFrames(options, controller, scriptErrors);
            }
            controller.applicationWillTerminate();
        }
    }
    e2d::ChannelService::install(nullptr);
    e2d::CrashReporter::install(nullptr);
    return status;
}
