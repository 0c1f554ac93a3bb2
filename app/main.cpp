// The client's entry: runs the demo on a resource root through the real
// frame loop (headless by default, in a window when asked) and writes a
// screenshot of the last frame.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "platform/Application.h"
#include "platform/FrameDriver.h"
#include "platform/GLSurface.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLViewImpl.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string resourceRoot = "res";
    std::string screenshot = "screenshot.png";
    int frames = 1;
    bool window = false;
};

struct DemoConfig {
    float clear[4] = {0.f, 0.f, 0.f, 1.f};
    int width = 480;
    int height = 320;
};

void printHelp()
{
    std::puts("usage: e2d-client [--res DIR] [--screenshot FILE] [--frames N] [--window]\n"
              "  --res DIR          resource root holding the demo (default: res)\n"
              "  --screenshot FILE  PNG written after the last frame (default: screenshot.png)\n"
              "  --frames N         frames to run before the screenshot (default: 1)\n"
              "  --window           draw in a window (needs a display) instead of headless\n"
              "  --help             this text");
}

bool parseArgs(int argc, char** argv, Options& out)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "e2d-client: %s needs a value\n", name);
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
        } else if (a == "--frames") {
            const char* v = next("--frames");
            if (!v)
                return false;
            out.frames = std::atoi(v);
            if (out.frames < 1) {
                std::fprintf(stderr, "e2d-client: --frames must be at least 1, got '%s'\n", v);
                return false;
            }
        } else if (a == "--window") {
            out.window = true;
        } else {
            std::fprintf(stderr, "e2d-client: unknown argument '%s' (see --help)\n", a.c_str());
            return false;
        }
    }
    return true;
}

bool loadConfig(const std::string& path, DemoConfig& cfg)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "e2d-client: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "e2d-client: %s:%d: expected key = value\n", path.c_str(), lineNo);
            return false;
        }
        std::string key = line.substr(0, eq);
        key.erase(key.find_last_not_of(" \t") + 1);
        std::istringstream value(line.substr(eq + 1));
        bool ok = true;
        if (key == "clear_color")
            ok = static_cast<bool>(value >> cfg.clear[0] >> cfg.clear[1] >> cfg.clear[2] >> cfg.clear[3]);
        else if (key == "width")
            ok = static_cast<bool>(value >> cfg.width) && cfg.width > 0 && cfg.width <= 8192;
        else if (key == "height")
            ok = static_cast<bool>(value >> cfg.height) && cfg.height > 0 && cfg.height <= 8192;
        if (!ok) {
            std::fprintf(stderr, "e2d-client: %s:%d: bad value for '%s'\n", path.c_str(), lineNo, key.c_str());
            return false;
        }
    }
    return true;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Write next to the target and rename, so a reader never sees half a file.
    std::string temp = path + ".tmp";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "e2d-client: cannot write %s: %s\n", temp.c_str(), image.message);
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(("e2d-client: rename to " + path).c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The demo's application object: launching sets up the view, the director
// and the scene; the frame driver then runs the frames.
class DemoApp : public e2d::Application {
public:
    DemoApp(const Options& options, const DemoConfig& config) : _options(options), _config(config) {}

    bool applicationDidFinishLaunching() override
    {
        e2d::GLViewImpl* view = nullptr;
        if (_options.window) {
            view = e2d::GLViewImpl::createWithRect(
                "e2d-client", e2d::Rect(0, 0, static_cast<float>(_config.width), static_cast<float>(_config.height)));
        } else {
            view = e2d::GLViewImpl::createHeadless("e2d-client", _config.width, _config.height);
        }
        if (!view) {
            std::fprintf(stderr, "e2d-client: no %s GL surface (see the log above)\n",
                         _options.window ? "windowed" : "headless");
            return false;
        }
        _surface = view->getSurface();
        e2d::Director* director = e2d::Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(static_cast<float>(_config.width), static_cast<float>(_config.height),
                                      e2d::ResolutionPolicy::LETTERBOX);
        director->setClearColor(e2d::Color4F(_config.clear[0], _config.clear[1], _config.clear[2], _config.clear[3]));
        // The last frame is read after it is drawn and before the swap,
        // while the back buffer still holds it.
        director->getEventDispatcher()->addCustomEventListener(e2d::Director::EVENT_AFTER_DRAW,
                                                               [this](e2d::EventCustom*) {
                                                                   if (++_framesDrawn == _options.frames)
                                                                       _pixels = _surface->readPixels();
                                                               });
        director->setAnimationInterval(1.0f / 60.0f);
        director->runWithScene(e2d::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    const std::vector<uint8_t>& pixels() const { return _pixels; }
    int width() const { return _surface ? _surface->getWidth() : 0; }
    int height() const { return _surface ? _surface->getHeight() : 0; }
    int framesDrawn() const { return _framesDrawn; }

private:
    const Options& _options;
    const DemoConfig& _config;
    e2d::GLSurface* _surface = nullptr;
    int _framesDrawn = 0;
    std::vector<uint8_t> _pixels;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArgs(argc, argv, options))
        return 2;
    // Relative resource names resolve below this folder from now on.
    e2d::FileUtilsLinux::setResourceRoot(options.resourceRoot);
    DemoConfig config;
    if (!loadConfig(options.resourceRoot + "/demo.conf", config))
        return 1;
    if (options.window && !e2d::GLSurface::isDisplayAvailable()) {
        std::fprintf(stderr, "e2d-client: --window needs a display (DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }

    DemoApp app(options, config);
    app.run();
    if (!e2d::FrameDriver::getInstance()->isRunning())
        return 1;
    e2d::FrameDriver::getInstance()->run(options.frames);
    int width = app.width(), height = app.height();
    std::vector<uint8_t> pixels = app.pixels();
    int frames = app.framesDrawn();
    // Ends the director the way the program does: at the next loop.
    e2d::Director::getInstance()->end();
    e2d::Director::getInstance()->mainLoop();
    if (pixels.empty()) {
        std::fprintf(stderr, "e2d-client: no frame was drawn\n");
        return 1;
    }
    if (!writePng(options.screenshot, pixels, width, height))
        return 1;
    std::printf("e2d-client: %d frame(s), screenshot %s (%dx%d)\n", frames, options.screenshot.c_str(), width, height);
    return 0;
}
