// Runs the client the way the README does and checks the screenshot: the
// headless run shows the demo's clear colour, and a window under a virtual
// X server shows the same frame.

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

bool demoReadPng(const std::string& path, PngPixels& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Runs argv with extra environment entries; the exit status, or -1.
int demoRun(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (auto& e : envStrings)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string demoTempDir()
{
    char pattern[] = "/tmp/e2d-demo-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string("/tmp/");
}

bool demoHaveProgram(const char* name)
{
    return demoRun({"sh", "-c", std::string("command -v ") + name + " >/dev/null"}) == 0;
}

TEST(DemoRunTest, HeadlessRunDrawsTheConfiguredBackground)
{
    std::string dir = demoTempDir();
    std::string shot = dir + "headless.png";
    ASSERT_EQ(demoRun({E2D_CLIENT_PATH, "--res", E2D_RES_DIR, "--frames", "3", "--screenshot", shot}), 0);
    PngPixels png;
    ASSERT_TRUE(demoReadPng(shot, png));
    EXPECT_EQ(png.width, 480);
    EXPECT_EQ(png.height, 320);
    // res/demo.conf: clear_color = 0.12 0.36 0.58 1.0
    const int expected[4] = {30, 91, 147, 255};
    for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            ASSERT_NEAR(png.rgba[i + c], expected[c], 2) << "pixel " << i / 4 << " channel " << c;
        }
    }
    // Bad numbers are refused before anything starts (usage status 2).
    for (const char* frames : {"0", "10abc", "4294967297", "99999999999999999999", "-1", ""})
        EXPECT_EQ(demoRun({E2D_CLIENT_PATH, "--frames", frames}), 2) << "--frames '" << frames << "'";
    std::remove(shot.c_str());
    rmdir(dir.c_str());
}

TEST(DemoRunTest, WindowUnderAVirtualServerShowsTheHeadlessFrame)
{
    if (!demoHaveProgram("xvfb-run") || !demoHaveProgram("Xvfb"))
        E2D_MISSING_DEPENDENCY("no virtual X server (xvfb) on this machine");
    std::string dir = demoTempDir();
    std::string headless = dir + "headless.png";
    std::string window = dir + "window.png";
    ASSERT_EQ(demoRun({E2D_CLIENT_PATH, "--res", E2D_RES_DIR, "--frames", "3", "--screenshot", headless}), 0);
    // The X and Mesa client libraries keep allocations for the life of the
    // process that the leak checker cannot attribute; memory errors are
    // still caught.
    ASSERT_EQ(demoRun({"xvfb-run", "-a", "-s", "-screen 0 640x480x24", E2D_CLIENT_PATH, "--res", E2D_RES_DIR,
                       "--frames", "3", "--window", "--screenshot", window},
                      {"ASAN_OPTIONS=detect_leaks=0"}),
              0);
    PngPixels a, b;
    ASSERT_TRUE(demoReadPng(headless, a));
    ASSERT_TRUE(demoReadPng(window, b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.rgba == b.rgba);
    std::remove(headless.c_str());
    std::remove(window.c_str());
    rmdir(dir.c_str());
}

} // namespace
