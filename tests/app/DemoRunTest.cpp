// Runs the client on the demo's resource root without a server and checks
// the screenshot: the headless run shows the login screen, and a window
// under a virtual X server shows the same frame. Then plays the demo the way
// the README's first command does, against the demo server, and checks what
// the server saw and what the screenshots show.

#include "DemoGameTestPixels.h"
#include "support/ChildEnvironment.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Runs argv with extra environment entries (each replacing a variable of
// the same name); the exit status, or -1. With outPath, standard output and
// error go to that file. Unless the entries name one, the run's writable
// path is a folder of its own, removed after it, so that no run writes the
// preferences of the user running the tests or waits on their lock.
int demoRun(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
            const std::string& outPath = {})
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    std::optional<e2d::test::TempTree> writable;
    const std::string writableSetting = "E2D_WRITABLE_PATH=";
    if (std::none_of(extraEnv.begin(), extraEnv.end(),
                     [&](const std::string& e) { return e.rfind(writableSetting, 0) == 0; })) {
        writable.emplace();
        envStrings.push_back(writableSetting + writable->root());
    }
    e2d::test::ChildEnvironment env(std::move(envStrings));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool demoHaveProgram(const char* name)
{
    return demoRun({"sh", "-c", std::string("command -v ") + name + " >/dev/null"}) == 0;
}

TEST(DemoRunTest, HeadlessRunWithoutAServerShowsTheLoginScreen)
{
    const e2d::test::TempTree temp;
    std::string dir = temp.root();
    std::string shot = dir + "headless.png";
    ASSERT_EQ(demoRun({E2D_CLIENT_PATH, "--res", E2D_RES_DIR, "--frames", "3", "--screenshot", shot}), 0);
    PngPixels png;
    ASSERT_TRUE(demoReadPng(shot, png));
    EXPECT_EQ(png.width, 480);
    EXPECT_EQ(png.height, 320);
    // Without a server the login screen stays: its backdrop fills the corners.
    const int expected[4] = {20, 24, 40, 255};
    for (int corner : {0, png.width - 1, (png.height - 1) * png.width, png.height * png.width - 1})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(png.rgba[static_cast<std::size_t>(corner) * 4 + c], expected[c], 2) << "corner " << corner;
    // Bad numbers are refused before anything starts (usage status 2).
    for (const char* frames : {"0", "10abc", "4294967297", "99999999999999999999", "-1", ""})
        EXPECT_EQ(demoRun({E2D_CLIENT_PATH, "--frames", frames}), 2) << "--frames '" << frames << "'";
    for (const char* chosen : {"0:a.png", "2x:a.png", ":a.png", "2:", "2", "4:a.png"})
        EXPECT_EQ(demoRun({E2D_CLIENT_PATH, "--frames", "3", "--shot", chosen}), 2) << "--shot '" << chosen << "'";
    std::remove(shot.c_str());
}

TEST(DemoRunTest, WindowUnderAVirtualServerShowsTheHeadlessFrame)
{
    if (!demoHaveProgram("xvfb-run") || !demoHaveProgram("Xvfb"))
        E2D_MISSING_DEPENDENCY("no virtual X server (xvfb) on this machine");
    const e2d::test::TempTree temp;
    std::string dir = temp.root();
    std::string headless = dir + "headless.png";
    std::string window = dir + "window.png";
    ASSERT_EQ(demoRun({E2D_CLIENT_PATH, "--res", E2D_RES_DIR, "--frames", "3", "--screenshot", headless}), 0);
    PngPixels a;
    ASSERT_TRUE(demoReadPng(headless, a));
    // Both window backends of the port.
    for (const char* backend : {"sdl", "glfw"}) {
        SCOPED_TRACE(backend);
        // The X and Mesa client libraries keep allocations for the life of the
        // process that the leak checker cannot attribute; memory errors are
        // still caught.
        ASSERT_EQ(demoRun({"xvfb-run", "-a", "-s", "-screen 0 640x480x24", E2D_CLIENT_PATH, "--res", E2D_RES_DIR,
                           "--frames", "3", "--window", "--screenshot", window},
                          {"ASAN_OPTIONS=detect_leaks=0", std::string("E2D_WINDOW_BACKEND=") + backend}),
                  0);
        PngPixels b;
        ASSERT_TRUE(demoReadPng(window, b));
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_TRUE(a.rgba == b.rgba);
        std::remove(window.c_str());
    }
    std::remove(headless.c_str());
}

// A text file whole.
std::string demoText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a text file.
std::vector<std::string> demoLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> demoUnhex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The bodies of the client frames the server logged with this type and id.
std::vector<std::vector<uint8_t>> demoFrames(const std::vector<std::string>& log, int type, int id)
{
    const std::string prefix = "in type=" + std::to_string(type) + " id=" + std::to_string(id) + " extra=0 body=";
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(demoUnhex(line.substr(prefix.size())));
    return out;
}

struct Rgb {
    int r, g, b;
};

// Whether a pixel (top-left origin) is within 24 of a colour.
bool demoNear(const PngPixels& png, int x, int y, Rgb colour)
{
    const unsigned char* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
    return std::abs(p[0] - colour.r) <= 24 && std::abs(p[1] - colour.g) <= 24 && std::abs(p[2] - colour.b) <= 24;
}

// Share of the pixels of a box (top-left origin) within 24 of a colour.
double demoShare(const PngPixels& png, int x0, int y0, int x1, int y1, Rgb colour)
{
    int near = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++all;
            near += demoNear(png, x, y, colour);
        }
    return all ? static_cast<double>(near) / all : 0.0;
}

bool demoFlat(const PngPixels& png)
{
    for (size_t i = 4; i < png.rgba.size(); ++i)
        if (std::abs(png.rgba[i] - png.rgba[i % 4]) > 8)
            return false;
    return true;
}

// The settings a run of the demo reads from the environment: those the
// script reads ($NAME, ${NAME…}) and those the demo's own scripts read
// (os.getenv), less the one the script sets for them itself (the port).
std::set<std::string> demoScriptSettings()
{
    const std::string script = demoText(E2D_SOURCE_DIR "/tools/run-demo.sh");
    std::set<std::string> found;
    auto collect = [&found](const std::string& text, const std::regex& pattern) {
        for (std::sregex_iterator match(text.begin(), text.end(), pattern), last; match != last; ++match)
            found.insert((*match)[1].str());
    };
    collect(script, std::regex("\\$\\{?(E2D_[A-Z0-9_]+)"));
    const std::regex luaRead("os\\.getenv\\(\"(E2D_[A-Z0-9_]+)\"\\)");
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(E2D_SOURCE_DIR "/res", error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".lua")
            collect(demoText(it->path().string()), luaRead);
    // A setting given to a command (NAME=$value command …).
    const std::regex assigned("(?:^|\\s)(E2D_[A-Z0-9_]+)=\\$[A-Za-z_]+\\s");
    for (std::sregex_iterator match(script.begin(), script.end(), assigned), last; match != last; ++match)
        found.erase((*match)[1].str());
    return found;
}

// The demo script's usage needs nothing built and starts nothing.
TEST(DemoRunTest, TheDemoScriptsHelpPrintsTheUsageAndStops)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        EXPECT_EQ(
            demoRun({"bash", E2D_SOURCE_DIR "/tools/run-demo.sh", "--frames", "5", help},
                    {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" + dir + "no-build", "E2D_DEMO_OUT=" + dir + "out",
                     "E2D_DEMO_MONSTERS=20x"}, // the help is printed whatever the settings
                    dir + "help.txt"),
            0);
        std::ifstream in(dir + "help.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.rfind("usage: tools/run-demo.sh", 0), 0u) << text;
        const std::set<std::string> variables = demoScriptSettings();
        EXPECT_GE(variables.size(), 5u) << "the script and the demo's scripts were not found";
        for (const std::string& variable : variables)
            EXPECT_NE(text.find("  " + variable + " "), std::string::npos) << variable << "\n" << text;
        EXPECT_NE(text.find("2 when E2D_DEMO_MONSTERS"), std::string::npos) << text;
        EXPECT_NE(text.find("xvfb-run -a"), std::string::npos) << text;
        EXPECT_NE(access((dir + "out").c_str(), F_OK), 0) << "nothing was written";
    }
    // Monster counts outside 1..2000, and compile jobs that are no count, are
    // refused before anything is built or started, and the refusal names the
    // limit.
    const struct {
        const char* setting;
        const char* refusal;
    } refused[] = {
        {"E2D_DEMO_MONSTERS=0", "holds 1..2000 monsters"},
        {"E2D_DEMO_MONSTERS=2001", "holds 1..2000 monsters"},
        {"E2D_DEMO_MONSTERS=20x", "holds 1..2000 monsters"},
        {"E2D_JOBS=0", "E2D_JOBS=0: the compile jobs are a whole number from 1"},
        {"E2D_JOBS=two", "E2D_JOBS=two: the compile jobs are a whole number from 1"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(demoRun({"bash", E2D_SOURCE_DIR "/tools/run-demo.sh"},
                          {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" + dir + "no-build",
                           "E2D_DEMO_OUT=" + dir + "out", c.setting},
                          dir + "help.txt"),
                  2);
        std::ifstream in(dir + "help.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        EXPECT_NE(access((dir + "out").c_str(), F_OK), 0) << "nothing was written";
    }
    std::remove((dir + "help.txt").c_str());
}

// What the demo script asks of the client and the server: 300 frames
// headless unless a count is given, a window without a count until it is
// closed, and the login screen kept only when the run gets to frame 30.
// Stand-ins for both programs write down their arguments.
TEST(DemoRunTest, TheDemoScriptAsksForTheFramesTheRunWillHave)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    const std::string build = dir + "build/";
    ASSERT_EQ(demoRun({"mkdir", "-p", build + "app", build + "tools/demo-server", dir + "out"}), 0);
    std::ofstream(build + "tools/demo-server/e2d-demo-server")
        << "#!/bin/sh\necho \"$@\" > " << dir << "server-args\n"
        << "while [ $# -gt 0 ]; do [ \"$1\" = --port-file ] && echo 1 > \"$2\"; shift; done\nexec sleep 30\n";
    std::ofstream(build + "app/e2d-client") << "#!/bin/sh\necho \"$@\" > " << dir << "client-args\n"
                                            << "echo 'e2d-client: 20 frame(s), mean 1.000 ms, p95 1.000 ms'\n";
    ASSERT_EQ(demoRun({"chmod", "+x", build + "tools/demo-server/e2d-demo-server", build + "app/e2d-client"}), 0);
    const std::string login = "--shot 30:" + dir + "out/demo-login.png";
    const struct {
        std::vector<std::string> args;
        std::string frames; // the --frames the client gets, "" for none
        bool loginShot;
        const char* lifetime;
    } cases[] = {
        {{}, "300", true, "300"},
        {{"--frames", "20"}, "20", false, "300"},
        {{"--frames", "30"}, "30", true, "300"},
        {{"--window"}, "", true, "3600"},
        {{"--window", "--frames", "10"}, "10", false, "3600"},
        {{"--frames", "x"}, "x", false, "300"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& a : c.args)
            name += a + " ";
        SCOPED_TRACE(name);
        std::vector<std::string> run = {"bash", E2D_SOURCE_DIR "/tools/run-demo.sh"};
        run.insert(run.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(demoRun(run, {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" + build, "E2D_DEMO_OUT=" + dir + "out"},
                          dir + "summary.txt"),
                  0);
        const auto client = demoLines(dir + "client-args");
        const auto server = demoLines(dir + "server-args");
        ASSERT_EQ(client.size(), 1u);
        ASSERT_EQ(server.size(), 1u);
        std::vector<std::string> frames;
        std::istringstream words(client[0]);
        for (std::string word, last; words >> word; last = word)
            if (last == "--frames")
                frames.push_back(word);
        EXPECT_EQ(frames, c.frames.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.frames})
            << client[0];
        EXPECT_EQ(client[0].find(login) != std::string::npos, c.loginShot) << client[0];
        EXPECT_NE(server[0].find(std::string("--lifetime-s ") + c.lifetime), std::string::npos) << server[0];
    }
    EXPECT_EQ(demoRun({"rm", "-rf", dir}), 0);
}

// Relative paths in the variables and the arguments are the user's: taken
// from the folder the script was run from, not from the repository, and the
// summary names the files where they are.
TEST(DemoRunTest, RelativePathsAreTakenFromTheFolderItIsRunFrom)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    const std::string build = dir + "build/";
    ASSERT_EQ(demoRun({"mkdir", "-p", build + "app", build + "tools/demo-server", dir + "here"}), 0);
    std::ofstream(build + "tools/demo-server/e2d-demo-server")
        << "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = --port-file ] && echo 1 > \"$2\"; shift; done\n"
        << "exec sleep 30\n";
    // Writes down where it runs and what it got, and says it wrote the
    // chosen frame and the last one where it was told to.
    std::ofstream(build + "app/e2d-client")
        << "#!/bin/sh\npwd > " << dir << "client-cwd\necho \"$@\" > " << dir << "client-args\n"
        << "echo 'e2d-client: frame 3, screenshot early.png'\n"
        << "echo 'e2d-client: 40 frame(s), mean 1.000 ms, p95 1.000 ms, script errors 0, screenshot "
        << "out/demo-world.png (64x48)'\n";
    ASSERT_EQ(demoRun({"chmod", "+x", build + "tools/demo-server/e2d-demo-server", build + "app/e2d-client"}), 0);
    const std::string here = dir + "here";
    ASSERT_EQ(demoRun({"sh", "-c",
                       "cd '" + here +
                           "' && exec bash '" E2D_SOURCE_DIR "/tools/run-demo.sh' --frames 40 "
                           "--shot 3:early.png"},
                      {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" + build, "E2D_DEMO_OUT=out"}, dir + "summary.txt"),
              0);
    const auto cwd = demoLines(dir + "client-cwd");
    const auto client = demoLines(dir + "client-args");
    const auto summary = demoLines(dir + "summary.txt");
    ASSERT_EQ(cwd.size(), 1u);
    ASSERT_EQ(client.size(), 1u);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(cwd[0], here) << "the client runs where the user ran the script";
    EXPECT_NE(client[0].find("--screenshot " + here + "/out/demo-world.png"), std::string::npos) << client[0];
    EXPECT_NE(client[0].find("--shot 30:" + here + "/out/demo-login.png"), std::string::npos) << client[0];
    EXPECT_EQ(access((here + "/out/demo-client.log").c_str(), F_OK), 0) << "the log is in the folder asked for";
    EXPECT_NE(summary.back().find("screenshots " + here + "/early.png " + here + "/out/demo-world.png"),
              std::string::npos)
        << summary.back();
    EXPECT_NE(access((std::string(E2D_SOURCE_DIR) + "/out").c_str(), F_OK), 0) << "nothing in the repository";
    EXPECT_EQ(demoRun({"rm", "-rf", dir}), 0);
}

// A window without a display: the client says so, and the demo's summary
// names no screenshot (a stale one from an earlier run included).
TEST(DemoRunTest, AWindowWithoutADisplayNamesNoScreenshot)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    std::ofstream(dir + "demo-world.png") << "an earlier run's";
    const std::string out = dir + "summary.txt";
    EXPECT_NE(demoRun({"bash", E2D_SOURCE_DIR "/tools/run-demo.sh", "--window"},
                      {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" E2D_BUILD_DIR, "E2D_DEMO_OUT=" + dir,
                       "DISPLAY=", "WAYLAND_DISPLAY="},
                      out),
              0);
    const auto lines = demoLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("demo: no frames, ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("no screenshots written"), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().find(".png"), std::string::npos) << lines.back();
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_NE(all.find("a window needs a display"), std::string::npos) << all;
    for (const char* name : {"demo-world.png", "summary.txt", "demo-client.log", "demo-server.log"})
        std::remove((dir + name).c_str());
}

TEST(DemoGameTest, TheFirstCommandPlaysAgainstTheDemoServer)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    // One more shot, a swing and a half of the banner before the last frame,
    // and the frames around the change from the login to the world.
    std::vector<std::string> run = {"bash", E2D_SOURCE_DIR "/tools/run-demo.sh", "--shot",
                                    "240:" + dir + "demo-wave.png"};
    const int firstEntryShot = 46, lastEntryShot = 90;
    for (int f = firstEntryShot; f <= lastEntryShot; ++f) {
        run.push_back("--shot");
        run.push_back(std::to_string(f) + ":" + dir + "entry-" + std::to_string(f) + ".png");
    }
    ASSERT_EQ(demoRun(run, {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" E2D_BUILD_DIR, "E2D_DEMO_OUT=" + dir}), 0);
    const auto client = demoLines(dir + "demo-client.log");
    const auto server = demoLines(dir + "demo-server.log");
    std::string clientText;
    for (const std::string& line : client)
        clientText += line + "\n";
    EXPECT_EQ(clientText.find("LUA ERROR"), std::string::npos) << clientText;
    EXPECT_NE(clientText.find("e2d-client: 300 frame(s)"), std::string::npos) << clientText;
    // The demo ships every picture its world asks for: the log names none
    // as missing (the placeholder a thing shows while its clothes load
    // among them).
    for (const char* missing : {"no image file", "cloth_loading"})
        EXPECT_EQ(clientText.find(missing), std::string::npos) << missing << "\n" << clientText;

    // The login: the schema's login request with the typed account.
    const auto logins = demoFrames(server, 3, 101);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0], (std::vector<uint8_t>{0x08, 0x01, 0x12, 0x04, 'H', 'E', 'R', 'O', 0x1A, 0x00}));

    // The player's moves: map id, direction, cell, mode; each step one cell
    // from the last, from the start cell to the path's end.
    const auto moves = demoFrames(server, 5, 184);
    ASSERT_GE(moves.size(), 3u);
    int x = 10, y = 6;
    for (const auto& body : moves) {
        ASSERT_EQ(body.size(), 11u);
        EXPECT_EQ(std::string(body.begin(), body.begin() + 5), std::string("1001\0", 5));
        const int nx = static_cast<int16_t>(body[6] | (body[7] << 8));
        const int ny = static_cast<int16_t>(body[8] | (body[9] << 8));
        EXPECT_LE(std::abs(nx - x), 1);
        EXPECT_LE(std::abs(ny - y), 1);
        EXPECT_EQ(body[10], 0) << "a walk";
        x = nx;
        y = ny;
    }
    EXPECT_EQ(x * 100 + y, 10 * 100 + 9) << "the path ends on its target";
    EXPECT_GE(demoFrames(server, 5, 105).size(), 1u) << "a skill was cast";
    EXPECT_EQ(server.back().rfind("demo-server: packets in ", 0), 0u);

    PngPixels login, world, wave;
    ASSERT_TRUE(demoReadPng(dir + "demo-login.png", login));
    ASSERT_TRUE(demoReadPng(dir + "demo-world.png", world));
    ASSERT_TRUE(demoReadPng(dir + "demo-wave.png", wave));
    ASSERT_EQ(world.width, 480);
    ASSERT_EQ(world.height, 320);
    EXPECT_FALSE(demoFlat(login));
    EXPECT_FALSE(demoFlat(world));
    // Login: the layout's title bar left of the title, the panel's face left
    // of the check box, the text field, the button.
    EXPECT_GT(demoShare(login, 156, 74, 180, 90, {120, 60, 170}), 0.9);
    EXPECT_GT(demoShare(login, 120, 70, 140, 90, {36, 44, 72}), 0.9);
    EXPECT_GT(demoShare(login, 155, 112, 165, 128, {240, 240, 230}), 0.9);
    EXPECT_GT(demoShare(login, 186, 192, 196, 200, {220, 150, 40}), 0.9);
    // World: the player's body at the centre, the rock above it, the panel
    // of labels at the top left, grass on the right.
    EXPECT_GT(demoShare(world, 234, 178, 246, 192, {40, 90, 230}), 0.6);
    EXPECT_GT(demoShare(world, 172, 146, 200, 174, {120, 112, 104}), 0.6);
    EXPECT_GT(demoShare(world, 156, 14, 172, 22, {36, 44, 72}), 0.9);
    EXPECT_GT(demoShare(world, 330, 40, 480, 320, {58, 142, 62}), 0.4);
    // The banner's cloth beside its pole, right of the panel of labels; it
    // waves: between the two frames its cloth and tail cover other pixels.
    EXPECT_GT(demoShare(world, 210, 21, 218, 31, {210, 50, 190}), 0.9);
    ASSERT_EQ(wave.rgba.size(), world.rgba.size());
    const Rgb cloth{210, 50, 190}, tail{150, 40, 200};
    int moved = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 200; x < 290; ++x)
            moved += demoNear(world, x, y, cloth) != demoNear(wave, x, y, cloth) ||
                     demoNear(world, x, y, tail) != demoNear(wave, x, y, tail);
    EXPECT_GT(moved, 60) << "the banner's pixels that changed between frames 240 and 300";

    // The first frame of the world already shows the map: no frame between
    // the login's backdrop and the map shows the bare clear colour.
    int firstWorld = -1;
    for (int f = firstEntryShot; f <= lastEntryShot && firstWorld < 0; ++f) {
        PngPixels shot;
        ASSERT_TRUE(demoReadPng(dir + "entry-" + std::to_string(f) + ".png", shot)) << f;
        if (demoShare(shot, 0, 280, 60, 320, {20, 24, 40}) > 0.9)
            continue; // still the login
        firstWorld = f;
        EXPECT_LT(demoShare(shot, 0, 0, 480, 320, {31, 92, 148}), 0.01) << "frame " << f << " shows the clear colour";
        EXPECT_GT(demoShare(shot, 0, 60, 480, 320, {58, 142, 62}), 0.4) << "frame " << f << " shows no grass";
    }
    EXPECT_GE(firstWorld, firstEntryShot) << "the world came on screen within the shots";

    // Over every thing in view, its head bar, inside its cell and just over
    // its head, and over the bar its name, inside the cell as well, so that
    // no two names meet. The monsters patrol, so at one frame none may stand
    // in full view: they are looked for in the wave's frame as well.
    struct Thing {
        const char* what;
        demopx::Box body;
        int barFrom, barTo; // rows over the body's top where the bar's top may be
        bool named;
    };
    auto checkThings = [](const PngPixels& shot, bool withPlayer) {
        const demopx::Image img{shot.width, shot.height, shot.rgba.data()};
        std::vector<Thing> things;
        for (const demopx::Box& b : demopx::blobs(img, 210, 40, 40, 12, 300))
            things.push_back({"monster", b, 14, 2, true});
        const std::size_t monsters = things.size();
        if (withPlayer) {
            const auto heroes = demopx::blobs(img, 40, 90, 230, 12, 300);
            EXPECT_EQ(heroes.size(), 1u) << "the player's body";
            if (heroes.size() == 1)
                things.push_back({"player", heroes[0], 28, 16, true});
            const auto companions = demopx::blobs(img, 40, 78, 108, 12, 100);
            EXPECT_EQ(companions.size(), 1u) << "the companion's body";
            if (companions.size() == 1)
                things.push_back({"companion", companions[0], 20, 8, false});
        }
        std::vector<demopx::Box> names;
        for (const Thing& t : things) {
            const int cx = t.body.centreX();
            SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(cx) + "," + std::to_string(t.body.y0));
            const int bar = demopx::barRowOver(img, t.body, t.barFrom, 30, 20, 20, 20);
            EXPECT_GE(bar, 0) << "no head bar over it within its cell";
            if (bar < 0)
                continue;
            EXPECT_LE(bar, t.body.y0 - t.barTo) << "the bar covers the head";
            if (!t.named)
                continue;
            const demopx::Box name = demopx::textOver(img, cx, bar, 16);
            EXPECT_LE(name.x0, name.x1) << "no name over the bar";
            if (name.x0 > name.x1)
                continue;
            EXPECT_GE(name.x0, cx - 25) << "the name leaves its cell";
            EXPECT_LE(name.x1, cx + 25) << "the name leaves its cell";
            for (const demopx::Box& other : names)
                EXPECT_TRUE(name.x1 < other.x0 || other.x1 < name.x0 || name.y1 < other.y0 || other.y1 < name.y0)
                    << "two names meet";
            names.push_back(name);
        }
        return monsters;
    };
    std::size_t monstersInView = 0;
    {
        SCOPED_TRACE("frame 300");
        monstersInView += checkThings(world, true);
    }
    {
        SCOPED_TRACE("frame 240");
        monstersInView += checkThings(wave, false);
    }
    EXPECT_GE(monstersInView, 1u) << "a monster in full view";
    const demopx::Image img{world.width, world.height, world.rgba.data()};

    // The panel's second line ends clear of the panel's right border.
    int border = -1;
    for (int x = 0; x < 300 && border < 0; ++x)
        if (demoShare(world, x, 20, x + 1, 46, {200, 170, 90}) > 0.9)
            border = x > 20 ? x : -1;
    ASSERT_GT(border, 0) << "the panel's right border";
    int lastText = -1;
    for (int y = 28; y < 48; ++y)
        for (int x = 0; x < border; ++x)
            if (img.white(x, y))
                lastText = std::max(lastText, x);
    EXPECT_GT(lastText, 100) << "the panel's second line";
    EXPECT_LE(lastText, border - 6) << "the text touches the panel's border";

    for (int f = firstEntryShot; f <= lastEntryShot; ++f)
        std::remove((dir + "entry-" + std::to_string(f) + ".png").c_str());
    for (const char* name : {"demo-login.png", "demo-world.png", "demo-wave.png", "demo-client.log", "demo-server.log"})
        std::remove((dir + name).c_str());
}

// What the world's statistics lines (E2D_DEMO_STATS=1) said, every 50
// frames: the monsters in view, of them the ones drawn and the ones with a
// bar, the monsters hidden away from the view and the count of those shown
// again as they came near.
struct ViewStats {
    int lines = 0;
    int inView = -1, all = -1, drawn = -1, barred = -1, away = -1, shownAgain = -1;
    int mostAway = 0; // the most hidden away in any line
};

// Runs the demo with this many monsters and statistics lines into dir, then
// reads the client's log: its statistics lines (each checked: every monster
// in view is drawn, and all but a tenth of them, at least one, show their
// bar), the batches of the last frames, no script error, 300 frames.
ViewStats demoCrowdRun(const std::string& dir, int monsters, long long& batches)
{
    EXPECT_EQ(demoRun({"bash", E2D_SOURCE_DIR "/tools/run-demo.sh"},
                      {"E2D_DEMO_NO_BUILD=1", "E2D_DEMO_BUILD_DIR=" E2D_BUILD_DIR, "E2D_DEMO_OUT=" + dir,
                       "E2D_DEMO_MONSTERS=" + std::to_string(monsters), "E2D_DEMO_STATS=1"}),
              0);
    ViewStats stats;
    bool ran = false;
    for (const std::string& line : demoLines(dir + "demo-client.log")) {
        EXPECT_EQ(line.find("LUA ERROR"), std::string::npos) << line;
        ViewStats s;
        if (std::sscanf(line.c_str(),
                        "[LUA-print] demo: frame %*d, monsters in view %d of %d, drawn %d, with a bar %d, hidden away "
                        "%d, shown again %d",
                        &s.inView, &s.all, &s.drawn, &s.barred, &s.away, &s.shownAgain) == 6) {
            SCOPED_TRACE(line);
            // A monster in view is never one the world hid away from it.
            EXPECT_EQ(s.drawn, s.inView);
            // A bar may be missing for a moment: a monster the skill has just
            // killed, or one whose bar is between hiding and being shown
            // again when frames come slowly.
            EXPECT_GE(s.barred + std::max(1, s.inView / 10), s.inView) << "bars of the monsters in view";
            s.lines = stats.lines + 1;
            s.mostAway = std::max(stats.mostAway, s.away);
            stats = s;
        }
        std::sscanf(line.c_str(), "e2d-client: the last %*d frame(s) drew %lld batches", &batches);
        ran = ran || line.rfind("e2d-client: 300 frame(s)", 0) == 0;
    }
    EXPECT_TRUE(ran);
    return stats;
}

// Over every monster in full view of the screenshot its head bar, with a
// name over most of them (a name may hide under another's in a stack).
void demoExpectBarsOverBodies(const PngPixels& world)
{
    const demopx::Image img{world.width, world.height, world.rgba.data()};
    const auto monsters = demopx::blobs(img, 210, 40, 40, 12, 300);
    ASSERT_GE(monsters.size(), 4u) << "monsters in full view";
    // A body can stand without its bar for a moment (see above).
    size_t named = 0;
    size_t barred = 0;
    for (const demopx::Box& body : monsters) {
        SCOPED_TRACE("monster at " + std::to_string(body.centreX()) + "," + std::to_string(body.y0));
        const int bar = demopx::barRowOver(img, body, 14, 30, 20, 20, 20);
        if (bar < 0)
            continue;
        ++barred;
        EXPECT_LE(bar, body.y0 - 2) << "the bar covers the head";
        const demopx::Box name = demopx::textOver(img, body.centreX(), bar, 16);
        named += name.x0 <= name.x1 ? 1 : 0;
    }
    // One in ten of them (at least one) may be such a moment.
    EXPECT_GE(barred + std::max<size_t>(1, monsters.size() / 10), monsters.size()) << "head bars over the bodies";
    EXPECT_GE(named * 4, monsters.size() * 3) << "names over the bars";
}

// A crowd of 2,000 monsters, each on a cell of its own, the cells in and
// around the view held first: what is drawn over the heads goes over every
// body in runs of its own, under the panel and the banner; the monsters
// away from the view are hidden, and every monster in view still shows its
// bar with a name over most of them.
TEST(DemoGameTest, ACrowdDrawsItsHeadsOverTheBodiesInRunsUnderThePanel)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    long long batches = -1;
    const ViewStats stats = demoCrowdRun(dir, 2000, batches);
    ASSERT_GE(stats.lines, 1);
    EXPECT_GE(stats.all, 1990) << "the monsters the skill has not killed";
    // The view shows about 110 walkable cells, all held at the start; the
    // monsters spread into the free cells past the crowd as the run goes on
    // (the longer it runs, the more: the map has a cell for every monster
    // and half as many again), which leaves some two thirds of them held.
    EXPECT_GT(stats.inView, 50) << "a crowd in view";
    // Slow frames widen the reach within which things stay shown (they move
    // further between two looks), so fewer are hidden then.
    EXPECT_GT(stats.mostAway, 0) << "the crowd away from the view, hidden";
    EXPECT_LE(stats.inView + stats.away, stats.all);
    // The bodies, bars and names of the crowd in view are drawn in a handful
    // of runs, where one thing after another took three or four draws; a
    // bar's trail (a draw of its own) is hidden while the fill covers it,
    // and no monster hidden away from the view adds one.
    ASSERT_GT(batches, 0);
    EXPECT_LT(batches, 400);

    PngPixels world;
    ASSERT_TRUE(demoReadPng(dir + "demo-world.png", world));
    ASSERT_EQ(world.width, 480);
    ASSERT_EQ(world.height, 320);
    // The panel and the banner's pole stay over the top lane's bars and
    // names.
    EXPECT_GT(demoShare(world, 156, 14, 172, 22, {36, 44, 72}), 0.9);
    EXPECT_GT(demoShare(world, 204, 16, 207, 82, {110, 78, 46}), 0.9);
    demoExpectBarsOverBodies(world);

    for (const char* name : {"demo-login.png", "demo-world.png", "demo-client.log", "demo-server.log"})
        std::remove((dir + name).c_str());
}

// Forty monsters patrol the lanes, in and out of the view: the ones that
// walk away are hidden, the ones that walk back are shown again before they
// reach the view, each with its bar, in every statistics line and in the
// last frame.
TEST(DemoGameTest, MonstersWalkingIntoViewShowWithTheirBars)
{
    const e2d::test::TempTree temp;
    const std::string dir = temp.root();
    long long batches = -1;
    const ViewStats stats = demoCrowdRun(dir, 40, batches);
    ASSERT_GE(stats.lines, 2);
    EXPECT_GT(stats.inView, 4);
    EXPECT_GT(stats.mostAway, 0) << "monsters hidden away from the view";
    EXPECT_GT(stats.shownAgain, 0) << "monsters that walked back into view";

    PngPixels world;
    ASSERT_TRUE(demoReadPng(dir + "demo-world.png", world));
    demoExpectBarsOverBodies(world);

    for (const char* name : {"demo-login.png", "demo-world.png", "demo-client.log", "demo-server.log"})
        std::remove((dir + name).c_str());
}

} // namespace
