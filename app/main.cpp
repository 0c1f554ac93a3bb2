// The client's entry: runs the demo on a resource root and, headless, writes
// a screenshot of the last frame.

#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/HeadlessGLContext.h"

#include <GLES2/gl2.h>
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
};

struct DemoConfig {
    float clear[4] = {0.f, 0.f, 0.f, 1.f};
    int width = 480;
    int height = 320;
};

void printHelp()
{
    std::puts(
        "usage: e2d-client [--res DIR] [--screenshot FILE] [--frames N]\n"
        "  --res DIR          resource root holding the demo (default: res)\n"
        "  --screenshot FILE  PNG written after the last frame (default: screenshot.png)\n"
        "  --frames N         frames to run before the screenshot (default: 1)\n"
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
            if (!v) return false;
            out.resourceRoot = v;
        } else if (a == "--screenshot") {
            const char* v = next("--screenshot");
            if (!v) return false;
            out.screenshot = v;
        } else if (a == "--frames") {
            const char* v = next("--frames");
            if (!v) return false;
            out.frames = std::atoi(v);
            if (out.frames < 1) {
                std::fprintf(stderr, "e2d-client: --frames must be at least 1, got '%s'\n", v);
                return false;
            }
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

    e2d::HeadlessGLContext gl;
    if (!gl.create(config.width, config.height)) {
        std::fprintf(stderr, "e2d-client: no headless GL: %s\n", gl.lastError().c_str());
        return 1;
    }
    for (int frame = 0; frame < options.frames; ++frame) {
        glClearColor(config.clear[0], config.clear[1], config.clear[2], config.clear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.swapBuffers();
    }
    if (!writePng(options.screenshot, gl.readPixels(), gl.width(), gl.height()))
        return 1;
    std::printf("e2d-client: %d frame(s), screenshot %s (%dx%d)\n", options.frames,
                options.screenshot.c_str(), gl.width(), gl.height());
    return 0;
}
