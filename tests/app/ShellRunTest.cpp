// The client run on generated resource roots: the first script and its
// result rules, bad first scripts, the channel service's preset answers, a
// URL to open from the command line, and a window closed by its user, as a
// player's machine would see them (exit status, log, screenshot).

#include "fixtures/VideoFixtures.h"
#include "support/ChildEnvironment.h"
#include "support/ScriptCipher.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2d::test {

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Starts the client with these arguments and the environment with these
// settings ("NAME=value", each in place of the test's own of that name); its
// standard output and error go to `outPath`. With `through`, the client is
// started by that program (its path and arguments first). -1 when it cannot
// start.
pid_t startClient(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                  const std::string& outPath, const std::vector<std::string>& through = {})
{
    std::vector<std::string> args = through;
    args.push_back(E2D_CLIENT_PATH);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    e2d::test::ChildEnvironment env(settings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status of a started client, -1 when it did not exit normally.
int clientStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

// The client's exit status once it ends; -1 when it has not ended within
// the time (it is killed then).
int waitForEnd(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return clientStatus(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Runs the client on the tree's "res" folder; its standard output and error
// are kept.
RunResult runClient(const TempTree& tree, int frames, const std::string& screenshot,
                    const std::vector<std::string>& more = {})
{
    const std::string outPath = tree.path("output.txt");
    std::vector<std::string> args = {"--res",        tree.path("res"), "--frames", std::to_string(frames),
                                     "--screenshot", screenshot};
    args.insert(args.end(), more.begin(), more.end());
    RunResult result;
    const pid_t pid = startClient(args, {"E2D_WRITABLE_PATH=" + tree.path("writable")}, outPath);
    if (pid < 0)
        return result;
    result.status = waitForEnd(pid);
    result.output = TempTree::read(outPath);
    return result;
}

// Runs the client with these arguments, settings and starting program (see
// startClient), its output kept in the tree.
RunResult runClientWith(const TempTree& tree, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& settings, const std::vector<std::string>& through = {})
{
    const std::string outPath = tree.path("with-output.txt");
    RunResult result;
    const pid_t pid = startClient(arguments, settings, outPath, through);
    if (pid > 0)
        result.status = waitForEnd(pid);
    result.output = TempTree::read(outPath);
    return result;
}

// Waits until the output file holds the text, or the client ends (*ended
// set, with *exitStatus), or the time is up.
bool waitForOutput(pid_t pid, const std::string& outPath, const std::string& text, bool* ended, int* exitStatus)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (TempTree::read(outPath).find(text) != std::string::npos)
            return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *ended = true;
            *exitStatus = clientStatus(status);
            return TempTree::read(outPath).find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The environment settings the client's own code reads: every string
// literal that is a whole E2D_ name in the sources of the engine, the game
// and the program (the names getenv is given, directly or as a constant).
// Names the sources set themselves for the processes they start (the web
// view's host for the browser's processes), given to setenv as they are or
// as a constant, are no settings of the user's.
std::set<std::string> environmentSettingsOfTheClient()
{
    const std::regex name("\"(E2D_[A-Z0-9_]+)\"");
    const std::regex setHere("setenv\\(\"(E2D_[A-Z0-9_]+)\"");
    const std::regex constant("(k[A-Za-z0-9]+)\\[\\] = \"(E2D_[A-Z0-9_]+)\"");
    const std::regex setThroughConstant("setenv\\((?:[A-Za-z0-9_]+::)*(k[A-Za-z0-9]+),");
    std::set<std::string> found, set, setConstants;
    std::map<std::string, std::string> constants;
    for (const char* folder : {"/engine", "/game", "/app"}) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(E2D_SOURCE_DIR + std::string(folder), error), end;
             !error && it != end; it.increment(error)) {
            const std::string extension = it->path().extension().string();
            if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".c"))
                continue;
            const std::string text = TempTree::read(it->path().string());
            for (std::sregex_iterator match(text.begin(), text.end(), name), last; match != last; ++match)
                found.insert((*match)[1].str());
            for (std::sregex_iterator match(text.begin(), text.end(), setHere), last; match != last; ++match)
                set.insert((*match)[1].str());
            for (std::sregex_iterator match(text.begin(), text.end(), constant), last; match != last; ++match)
                constants[(*match)[1].str()] = (*match)[2].str();
            for (std::sregex_iterator match(text.begin(), text.end(), setThroughConstant), last; match != last; ++match)
                setConstants.insert((*match)[1].str());
        }
    }
    for (const std::string& constantName : setConstants)
        if (constants.count(constantName))
            set.insert(constants[constantName]);
    for (const std::string& variable : set)
        found.erase(variable);
    return found;
}

class ShellRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.makeDir("writable");
        tree.write("res/demo.conf", "clear_color = 0 0 0.5 1\nwidth = 64\nheight = 48\n");
    }
    RunResult run(const std::string& mainLua, int frames = 2)
    {
        if (!mainLua.empty())
            tree.write("res/main.lua", mainLua);
        return runClient(tree, frames, tree.path("shot.png"));
    }
    TempTree tree;
};

bool writeSolidPng(const std::string& path, int size, unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// RGBA of the pixel at (x, y), y from the top; 0 when the file cannot be read.
unsigned int pngPixel(const std::string& path, int x, int y)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return 0;
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    return static_cast<unsigned>(rgba[i]) << 24 | static_cast<unsigned>(rgba[i + 1]) << 16 |
           static_cast<unsigned>(rgba[i + 2]) << 8 | rgba[i + 3];
}

// Every pixel of the file as RGBA, rows from the top; empty when it cannot
// be read.
std::vector<unsigned int> pngPixels(const std::string& path, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    std::vector<unsigned int> pixels;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels.push_back(static_cast<unsigned>(rgba[i]) << 24 | static_cast<unsigned>(rgba[i + 1]) << 16 |
                         static_cast<unsigned>(rgba[i + 2]) << 8 | rgba[i + 3]);
    return pixels;
}

bool nearColour(unsigned int a, unsigned int b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > 2 || cb - ca > 2)
            return false;
    }
    return true;
}

// The first script hears "onInit" with the nine-key platform record and,
// only then, puts a sprite on the screen.
TEST_F(ShellRunTest, FirstScriptGetsThePlatformRecordAndDrawsASprite)
{
    ASSERT_TRUE(writeSolidPng(tree.path("res/red.png"), 16, 255, 0, 0));
    const RunResult r = run(R"lua(
local function onEvent(event)
    local name, payload = string.match(event, "^([^|]*)|(.*)$")
    if name ~= "onInit" then return end
    local keys = 0
    for key in string.gmatch(payload, '"(%w+)"%s*:') do keys = keys + 1 end
    release_print("onInit keys " .. keys)
    if keys == 9 then
        local scene = cc.Scene:create()
        local sprite = cc.Sprite:create("red.png")
        sprite:setPosition(32, 24)
        scene:addChild(sprite)
        cc.Director:getInstance():runWithScene(scene)
    end
end
LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "setPlatfromListener", { listener = onEvent })
)lua",
                            3);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] onInit keys 9"), std::string::npos) << r.output;
    const std::string shot = tree.path("shot.png");
    // The sprite covers the centre (x 24..39, y 16..31 from the top); the
    // clear colour of demo.conf is around it.
    EXPECT_TRUE(nearColour(pngPixel(shot, 32, 24), 0xFF0000FFu));
    EXPECT_TRUE(nearColour(pngPixel(shot, 25, 17), 0xFF0000FFu));
    EXPECT_TRUE(nearColour(pngPixel(shot, 2, 2), 0x000080FFu));
    EXPECT_TRUE(nearColour(pngPixel(shot, 45, 24), 0x000080FFu));
}

// The client carries the game's message schema: its static initialisers
// hand it to the protobuf runtime, so the generated pool holds it as main
// begins, with the default instances made and the descriptors left to be
// built when first asked for. A probe preloaded into the client looks then.
TEST_F(ShellRunTest, TheMessageSchemaIsRegisteredBeforeMain)
{
    tree.write("res/main.lua", "release_print('the script ran')");
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The probe comes before the sanitizer's run-time in the list of loaded
    // libraries, which that run-time checks for by default.
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    const RunResult r =
        runClientWith(tree, {"--res", tree.path("res"), "--frames", "1", "--screenshot", tree.path("shot.png")},
                      {std::string("LD_PRELOAD=") + E2D_SCHEMA_PROBE_PATH, asanOptions,
                       "E2D_WRITABLE_PATH=" + tree.path("writable")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("schema probe: message.proto is in the generated pool as main begins: package msg, 443 "
                            "messages, 1 enum; its descriptors were not built yet; msg.LoginInitResp has its "
                            "default instance\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("[LUA-print] the script ran"), std::string::npos) << r.output;
}

// A video filling the window is in every picture the client keeps: the
// chosen frame, the last one and the script's own screen capture.
TEST_F(ShellRunTest, PicturesOfTheScreenHoldTheVideoTheWindowShows)
{
    test::video::ClipSpec spec;
    spec.colours = {{255, 0, 0}};
    spec.seconds = 4.0;
    spec.toneHz = 0;
    std::string error;
    const std::string clip = test::video::clipBytes(spec, &error);
    ASSERT_FALSE(clip.empty()) << error;
    tree.write("res/red.mp4", clip);
    // Each frame takes 10 ms, so the clip is open and on show well before
    // the frames the pictures are taken of.
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local player = ccexp.VideoPlayer:create()
player:setContentSize({width = 64, height = 48})
player:setAnchorPoint({x = 0, y = 0})
player:setPosition({x = 0, y = 0})
scene:addChild(player)
director:runWithScene(scene)
player:setFileName('red.mp4')
local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    local started = os.clock()
    while os.clock() - started < 0.01 do end
    if frame == 90 then
        cc.utils:captureScreen(function(ok, file) release_print('captured ' .. tostring(ok)) end, 'captured.png')
    end
end, 0, false)
)lua");
    const RunResult r = runClient(tree, 120, tree.path("shot.png"), {"--shot", "100:" + tree.path("chosen.png")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] captured true"), std::string::npos) << r.output;
    // The picture's red (the clear colour, dark blue, is what shows without it).
    auto red = [](unsigned int rgba) {
        return (rgba >> 24) >= 200 && ((rgba >> 16) & 0xFF) <= 60 && ((rgba >> 8) & 0xFF) <= 60;
    };
    for (const std::string& picture :
         {tree.path("shot.png"), tree.path("chosen.png"), tree.path("writable/captured.png")}) {
        SCOPED_TRACE(picture);
        for (const auto& at : {std::pair<int, int>{32, 24}, {1, 1}, {62, 46}})
            EXPECT_TRUE(red(pngPixel(picture, at.first, at.second)))
                << at.first << "," << at.second << ": " << std::hex << pngPixel(picture, at.first, at.second);
    }
}

// A half-transparent layer over the clear colour is in every picture the
// client keeps as the window shows it: opaque, the layer's red blended into
// the clear colour's blue, the same in the chosen frame, the last one and
// the script's own capture of the frame.
TEST_F(ShellRunTest, PicturesOfTheScreenAreOpaqueAsTheWindowShowsThem)
{
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 255, g = 0, b = 0, a = 128}, 32, 48))
director:runWithScene(scene)
cc.utils:captureScreen(function(ok, file)
    release_print('captured ' .. tostring(ok))
    director['end'](director)
end, 'captured.png')
)lua");
    // The game ends once its capture is answered; a busy machine may take
    // hundreds of frames to write it.
    const RunResult r = runClient(tree, 100000, tree.path("shot.png"), {"--shot", "1:" + tree.path("chosen.png")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] captured true"), std::string::npos) << r.output;
    // demo.conf's clear colour is (0, 0, 128); the layer covers the left
    // half with red at 128/255.
    const unsigned int blended = 0x800040FFu, clear = 0x000080FFu;
    for (const std::string& picture :
         {tree.path("shot.png"), tree.path("chosen.png"), tree.path("writable/captured.png")}) {
        SCOPED_TRACE(picture);
        int width = 0, height = 0;
        const std::vector<unsigned int> pixels = pngPixels(picture, &width, &height);
        ASSERT_EQ(width, 64);
        ASSERT_EQ(height, 48);
        int seeThrough = 0, otherColour = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned int pixel = pixels[static_cast<std::size_t>(y * width + x)];
                seeThrough += (pixel & 0xFF) != 0xFF;
                otherColour += !nearColour(pixel, x < 32 ? blended : clear);
            }
        }
        EXPECT_EQ(seeThrough, 0) << "e.g. " << std::hex << pixels[0];
        EXPECT_EQ(otherColour, 0) << "e.g. " << std::hex << pixels[0] << " " << pixels[63];
    }
}

// A script's capture is answered on a frame after its own, once its file is
// written; one asked in the frame the game ends in is written as the
// director ends, without an answer.
TEST_F(ShellRunTest, AScriptsCaptureIsAnsweredWhenWrittenAndTheLastOneIsWritten)
{
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local frames = 0
local answered = false
local lastAsked = nil
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    director:setClearColor({r = (frames % 256) / 255, g = 0, b = 200 / 255, a = 1})
    if frames == 2 then
        cc.utils:captureScreen(function(ok, file)
            answered = true
            release_print('capture of frame 2 answered in frame ' .. frames .. ': ' .. tostring(ok))
        end, 'frame2.png')
    elseif answered and not lastAsked then
        lastAsked = frames
        release_print('last capture asked in frame ' .. frames)
        cc.utils:captureScreen(function(ok, file)
            release_print('last capture answered')
        end, 'last.png')
        director['end'](director)
    end
end, 0, false)
)lua");
    // The game ends itself once the first capture is answered; a busy
    // machine may take hundreds of frames to write it.
    const RunResult r = runClient(tree, 100000, tree.path("shot.png"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string answered = "[LUA-print] capture of frame 2 answered in frame ";
    const std::size_t at = r.output.find(answered);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_GE(std::atoi(r.output.c_str() + at + answered.size()), 3) << r.output;
    EXPECT_NE(r.output.find(": true", at), std::string::npos) << r.output;
    const std::string asked = "[LUA-print] last capture asked in frame ";
    const std::size_t askedAt = r.output.find(asked);
    ASSERT_NE(askedAt, std::string::npos) << r.output;
    const unsigned lastFrame = static_cast<unsigned>(std::atoi(r.output.c_str() + askedAt + asked.size()));
    EXPECT_EQ(r.output.find("last capture answered"), std::string::npos) << r.output;
    const std::string last = tree.path("writable/last.png");
    EXPECT_NE(r.output.find("captureScreen: \"" + last + "\" written as the director ended; its callback is not run"),
              std::string::npos)
        << r.output;
    // Each file holds the frame it was asked in.
    EXPECT_EQ(pngPixel(tree.path("writable/frame2.png"), 32, 24) >> 24, 2u);
    EXPECT_EQ(pngPixel(last, 32, 24) >> 24, lastFrame % 256);
}

// A script's answer from a web view whose load was refused, and the view
// closed: the client ends cleanly (the browser engine's own process-wide
// blocks are no leak of ours).
TEST_F(ShellRunTest, AClientThatRanAWebPageEndsCleanly)
{
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local web = ccexp.WebView:create()
web:setContentSize({width = 64, height = 48})
scene:addChild(web)
director:runWithScene(scene)
local answered = false
web:loadFile('../outside.html')
web:evaluateJS('6 * 7', function(sender, result)
    answered = true
    release_print('answer ' .. tostring(result))
    sender:removeFromParent()
end)
-- Frames wait a little until the answer, which may take seconds on a busy machine.
director:getScheduler():scheduleScriptFunc(function()
    if answered then return end
    local started = os.clock()
    while os.clock() - started < 0.015 do end
end, 0, false)
)lua");
    const RunResult r = runClient(tree, 2000, tree.path("shot.png"));
    EXPECT_NE(r.output.find("[LUA-print] answer 42"), std::string::npos) << r.output;
    EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
}

// The first script's result decides whether frames run at all: true or a
// non-zero number keeps the frame loop stopped (status 3); the lines name
// the value as the script gave it and what the client does with it.
TEST_F(ShellRunTest, FirstScriptResultRules)
{
    const std::string stopped = ": the frame loop was not started";
    const std::string runs = ", neither true nor a non-zero number; the frame loop runs";
    const struct {
        const char* name;
        const char* main; // "" : no first script
        int status;
        std::string line;
    } cases[] = {
        {"missing", "", 4, "e2d-client: no first script: neither main.luac nor main.lua is in "},
        {"raises", "error('boom at start')", 4, "the first script failed (see the log above): no frame is run"},
        {"a module it needs does not compile", "require('broken')", 4, "the first script failed"},
        {"returns 1", "return 1", 3, "e2d-client: the first script returned 1" + stopped},
        {"returns true", "return true", 3, "e2d-client: the first script returned true" + stopped},
        {"returns -2.5", "return -2.5", 3, "e2d-client: the first script returned -2.5" + stopped},
        // Past 32 bits the number still asks to stop; the line gives it whole.
        {"returns 2^32", "return 4294967296", 3, "e2d-client: the first script returned 4294967296" + stopped},
        {"returns a numeric string", "return '7'", 3,
         "e2d-client: the first script returned the string \"7\", read as the number 7" + stopped},
        {"returns 0", "release_print('main ran') return 0", 0, "the first script returned 0" + runs},
        {"returns false", "return false", 0, "AppDelegate: the first script returned false" + runs},
        {"returns a string", "return 'go'", 0, "AppDelegate: the first script returned the string \"go\"" + runs},
        {"returns a table", "return {}", 0, "AppDelegate: the first script returned a table" + runs},
        {"returns nothing", "release_print('main ran')", 0, "[LUA-print] main ran"},
        {"does not compile", "release_print('never') local x = = 1", 4,
         "the first script failed (see the log above): no frame is run"},
    };
    tree.write("res/src/broken.lua", "local x = = 1");
    for (const auto& c : cases) {
        std::remove(tree.path("res/main.lua").c_str());
        const RunResult r = run(c.main);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.name << "\n" << r.output;
        // The channel service is started in every case.
        EXPECT_NE(r.output.find("LocalChannelService: started"), std::string::npos) << c.name;
    }
}

// A resource root that is no folder ends the client before it starts the
// game, with one line saying why; no screenshot is written.
TEST_F(ShellRunTest, AResourceRootThatIsNoFolderEndsTheClient)
{
    tree.write("plain-file", "not a folder");
    const struct {
        std::string root;
        const char* line;
    } cases[] = {
        {tree.path("nonexistent"), "cannot be read: No such file or directory"},
        {tree.path("plain-file"), "is not a folder"},
    };
    const std::string shot = tree.path("never.png");
    for (const auto& c : cases) {
        const std::string outPath = tree.path("root-output.txt");
        const pid_t pid = startClient({"--res", c.root, "--screenshot", shot}, {}, outPath);
        ASSERT_GT(pid, 0);
        const int status = waitForEnd(pid);
        const std::string output = TempTree::read(outPath);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("e2d-client: the resource root " + c.root + " " + c.line), std::string::npos) << output;
        EXPECT_EQ(output.find("frame(s)"), std::string::npos) << output;
        EXPECT_NE(access(shot.c_str(), F_OK), 0);
    }
}

// A game that ends the director itself (its "quit") has run: status 0, its
// last frame as the screenshot and a line saying so, whatever frame count
// was asked.
TEST_F(ShellRunTest, AGameThatEndsItselfHasRun)
{
    // Each frame clears to a colour that counts the frames and says which it
    // painted; the sixth asks the director to end.
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    director:setClearColor({r = frames / 255, g = 0, b = 200 / 255, a = 1})
    release_print('painted frame ' .. frames)
    if frames == 6 then director['end'](director) end
end, 0, false)
)lua");
    const std::string early = tree.path("early.png"), late = tree.path("late.png");
    const RunResult r = runClient(tree, 50, tree.path("shot.png"), {"--shot", "3:" + early, "--shot", "40:" + late});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string ended = "e2d-client: the game ended the frame loop after ";
    const std::size_t at = r.output.find(ended);
    ASSERT_NE(at, std::string::npos) << r.output;
    const long frames = std::strtol(r.output.c_str() + at + ended.size(), nullptr, 10);
    EXPECT_LT(frames, 10) << r.output;
    EXPECT_NE(r.output.find("e2d-client: " + std::to_string(frames) + " frame(s), "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("stopped after"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[LUA-print] painted frame 7"), std::string::npos) << r.output;
    EXPECT_EQ(pngPixel(tree.path("shot.png"), 32, 24) >> 24, 6u) << "the screenshot is the last frame painted";
    EXPECT_LT(pngPixel(early, 32, 24) >> 24, 6u);
    EXPECT_NE(r.output.find("frame 40 was not reached"), std::string::npos) << r.output;
    EXPECT_NE(access(late.c_str(), F_OK), 0);
}

// A transition silences the event dispatcher while it runs, but its frames
// are drawn like any other: the client counts them towards --frames and a
// game's end, keeps a chosen frame that falls inside it and times each of
// them as a frame. The game's own after-draw listener stays silent through
// it. Each frame of the transition takes at least 20 ms, the others far
// less, so the 95th percentile is a transition frame only when each one
// counts.
TEST_F(ShellRunTest, FramesOfATransitionCountAsFrames)
{
    const struct {
        const char* transition;
        int frames;   // --frames
        int quitAt;   // the frame the game ends the director in; 0: never
        int expected; // frames drawn
    } cases[] = {
        {"TransitionFade", 60, 0, 60},
        {"TransitionCrossFade", 60, 0, 60},
        {"TransitionFade", 200, 80, 80},
        {"TransitionCrossFade", 200, 80, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.transition) + " quitting at " + std::to_string(c.quitAt));
        // The case's transition and quitting frame come first.
        tree.write("res/main.lua", "local transition, quitAt = cc." + std::string(c.transition) + ", " +
                                       std::to_string(c.quitAt) + "\n" + R"lua(
local director = cc.Director:getInstance()
local socket = require('socket')
local function coloured(r, g)
    local scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = r, g = g, b = 0, a = 255}))
    return scene
end
local inScene = coloured(0, 255)
inScene:retain()
director:runWithScene(coloured(255, 0))
-- The frame being drawn, as the director counts them.
local function frame() return director:getTotalFrames() + 1 end
local heard, finished = 0, false
director:getEventDispatcher():addEventListenerWithFixedPriority(
    cc.EventListenerCustom:create('director_after_draw', function() heard = heard + 1 end), 1)
inScene:registerScriptHandler(function(event)
    if event == 'enterTransitionFinish' then
        finished = true
        inScene:release()
        release_print('transition ended in frame ' .. frame() .. ', after-draw heard ' .. heard)
    end
end)
director:getScheduler():scheduleScriptFunc(function()
    if frame() == 10 then
        director:replaceScene(transition:create(0.5, inScene))
    elseif frame() > 10 and not finished then
        local start = socket.gettime()
        while socket.gettime() - start < 0.02 do end
    end
    if frame() == quitAt then director['end'](director) end
end, 0, false)
)lua");
        const std::string inside = tree.path("inside.png");
        std::remove(inside.c_str());
        std::remove(tree.path("shot.png").c_str());
        const RunResult r = runClient(tree, c.frames, tree.path("shot.png"), {"--shot", "20:" + inside});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("stopped after"), std::string::npos) << r.output;
        if (c.quitAt)
            EXPECT_NE(r.output.find("e2d-client: the game ended the frame loop after " + std::to_string(c.expected) +
                                    " frame(s)\n"),
                      std::string::npos)
                << r.output;
        else
            EXPECT_EQ(r.output.find("the game ended"), std::string::npos) << r.output;

        // The transition took its half second (30 frames of 1/60 s) with the
        // game's after-draw listener unheard.
        const std::regex transitionLine("transition ended in frame (\\d+), after-draw heard (\\d+)");
        std::smatch transition;
        if (!std::regex_search(r.output, transition, transitionLine)) {
            ADD_FAILURE() << "the transition did not end: " << r.output;
            continue;
        }
        const int endedIn = std::stoi(transition[1]), heard = std::stoi(transition[2]);
        EXPECT_GE(endedIn, 38) << r.output;
        EXPECT_LE(heard, endedIn - 28) << r.output;

        // The closing line counts every frame, and a transition frame is
        // the 95th percentile.
        const std::regex closingLine("e2d-client: (\\d+) frame\\(s\\), mean ([0-9.]+) ms, p95 ([0-9.]+) ms, "
                                     "script errors 0, screenshot ");
        std::smatch closing;
        if (std::regex_search(r.output, closing, closingLine)) {
            EXPECT_EQ(std::stoi(closing[1]), c.expected) << r.output;
            EXPECT_GE(std::stod(closing[3]), 20.0) << r.output;
        } else {
            ADD_FAILURE() << "no closing line: " << r.output;
        }

        // The chosen frame is one of the transition's, neither scene's
        // colour; the last one shows the scene it led to.
        const unsigned int red = 0xFF0000FFu, green = 0x00FF00FFu;
        EXPECT_EQ(access(inside.c_str(), F_OK), 0) << r.output;
        const unsigned int during = pngPixel(inside, 32, 24);
        EXPECT_FALSE(nearColour(during, red) || nearColour(during, green)) << std::hex << during;
        EXPECT_TRUE(nearColour(pngPixel(tree.path("shot.png"), 32, 24), green))
            << std::hex << pngPixel(tree.path("shot.png"), 32, 24);
    }
}

// A game that ends the director before its first frame (its first script
// quits at once) has run too: status 0, a line saying it ended before its
// first frame, and the pictures asked for are said not written; headless
// and in both window backends.
TEST_F(ShellRunTest, AGameThatQuitsBeforeItsFirstFrameHasRun)
{
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
director:getScheduler():scheduleScriptFunc(function() release_print('a frame ran') end, 0, false)
director['end'](director)
release_print('asked to end')
)lua");
    std::string problem;
    const std::string display = VirtualXServer::display(&problem);
    const struct {
        const char* name;
        std::vector<std::string> more;
        std::vector<std::string> settings;
    } cases[] = {
        {"headless", {}, {}},
        {"sdl window", {"--window"}, {"DISPLAY=" + display, "E2D_WINDOW_BACKEND=sdl"}},
        {"glfw window", {"--window"}, {"DISPLAY=" + display, "E2D_WINDOW_BACKEND=glfw"}},
    };
    const std::string shot = tree.path("shot.png"), early = tree.path("early.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.settings.empty() && display.empty()) {
            E2D_MISSING_DEPENDENCY(problem);
        }
        std::vector<std::string> args = {"--res", tree.path("res"), "--frames",  "5", "--screenshot",
                                         shot,    "--shot",         "2:" + early};
        args.insert(args.end(), c.more.begin(), c.more.end());
        std::vector<std::string> settings = c.settings;
        settings.push_back("E2D_WRITABLE_PATH=" + tree.path("writable"));
        // The GL driver keeps allocations for the life of the process: the
        // test programs' list leaves them out of the leak check.
        settings.push_back(std::string("LSAN_OPTIONS=suppressions=") + E2D_TEST_SOURCE_DIR + "/support/lsan.supp");
        const std::string outPath = tree.path("quit-output.txt");
        const pid_t pid = startClient(args, settings, outPath);
        ASSERT_GT(pid, 0);
        const int status = waitForEnd(pid);
        const std::string output = TempTree::read(outPath);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[LUA-print] asked to end"), std::string::npos) << output;
        EXPECT_EQ(output.find("[LUA-print] a frame ran"), std::string::npos) << output;
        EXPECT_NE(output.find("e2d-client: the game ended the frame loop before its first frame"), std::string::npos)
            << output;
        EXPECT_NE(output.find("e2d-client: frame 2 was not reached: " + early + " not written"), std::string::npos)
            << output;
        EXPECT_NE(output.find("e2d-client: 0 frame(s), script errors 0, no screenshot: " + shot + " not written"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("no frame was drawn"), std::string::npos) << output;
        EXPECT_NE(access(shot.c_str(), F_OK), 0);
        EXPECT_NE(access(early.c_str(), F_OK), 0);
    }
}

// Runs the client on the tree's "res" folder as runClient does, within a
// deadline (past it the client is killed and the status is -1), and gives
// the most memory it held, in KiB.
RunResult runClientWithin(const TempTree& tree, int frames, long* maxResidentKiB)
{
    const std::string outPath = tree.path("output.txt");
    RunResult result;
    const pid_t pid = startClient(
        {"--res", tree.path("res"), "--frames", std::to_string(frames), "--screenshot", tree.path("shot.png")},
        {"E2D_WRITABLE_PATH=" + tree.path("writable")}, outPath);
    if (pid < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    } else {
        result.status = clientStatus(status);
    }
    *maxResidentKiB = usage.ru_maxrss;
    result.output = TempTree::read(outPath);
    return result;
}

// A first script that is no regular file, a broken link or larger than the
// compiler takes ends the client at once with status 4 and a line naming
// it: a FIFO is never waited on and a huge file is refused by its size,
// not read.
TEST_F(ShellRunTest, AFirstScriptThatIsNoFileIsRefusedAtOnce)
{
    const std::string main = tree.path("res/main.lua");
    const struct {
        const char* name;
        std::function<void()> make;
        std::string line;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(main.c_str(), 0600), 0); },
         "LuaStack: cannot run \"" + main + "\": not a regular file (a FIFO)"},
        {"a broken link", [&] { ASSERT_EQ(symlink("gone.lua", main.c_str()), 0); },
         "LuaStack: cannot run \"" + main + "\": a broken link (to 'gone.lua', which does not exist)"},
        // Sparse: no disk is used.
        {"5 GiB",
         [&] {
             tree.write("res/main.lua", "");
             ASSERT_EQ(truncate(main.c_str(), off_t{5} << 30), 0);
         },
         "LuaStack: cannot run \"" + main + "\": larger than 2 GiB (5368709120 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(main.c_str());
        c.make();
        long maxResidentKiB = 0;
        const RunResult r = runClientWithin(tree, 2, &maxResidentKiB);
        EXPECT_EQ(r.status, 4) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("e2d-client: the first script failed"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("no first script"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("main.luac"), std::string::npos) << r.output;
        // Far below what reading the file would take.
        EXPECT_LT(maxResidentKiB, 2L << 20);
    }
}

// An image a script loads that is a FIFO is refused at once, named, and the
// game goes on.
TEST_F(ShellRunTest, AnImageThatIsNoFileIsRefusedAndTheGameGoesOn)
{
    ASSERT_EQ(mkfifo(tree.path("res/hero.png").c_str(), 0600), 0);
    tree.write("res/main.lua", R"lua(
local scene = cc.Scene:create()
release_print('hero ' .. tostring(cc.Sprite:create('hero.png')))
cc.Director:getInstance():runWithScene(scene)
)lua");
    long maxResidentKiB = 0;
    const RunResult r = runClientWithin(tree, 2, &maxResidentKiB);
    EXPECT_EQ(r.status, 0) << r.output;
    // One line, naming the file and what it is.
    const std::string line = "Image: cannot read \"" + tree.path("res/hero.png") + "\": not a regular file (a FIFO)";
    const std::size_t at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("not a regular file", at + line.size()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] hero nil"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("e2d-client: 2 frame(s), "), std::string::npos) << r.output;
}

// A game's map in a folder of its own draws its tile set images a folder up,
// and the images of its tile set files in a folder beside it (named from
// the tile set file's folder, as the map editor names them, or from the
// map's), whether the client is started from the game's folder or from
// elsewhere, with its resource root named relatively or in full.
TEST_F(ShellRunTest, AMapsTileSetImagesAFolderUpAreDrawnWhereverTheClientStarts)
{
    const std::string root = std::filesystem::canonical(tree.root()).generic_string() + "/";
    tree.makeDir("elsewhere");
    tree.write("game/res/demo.conf", "clear_color = 0 0 1 1\nwidth = 64\nheight = 48\n");
    ASSERT_TRUE(writeSolidPng(tree.path("game/res/tiles.png"), 16, 255, 0, 0));
    tree.makeDir("game/res/img");
    ASSERT_TRUE(writeSolidPng(tree.path("game/res/img/tiles.png"), 16, 0, 255, 0));
    tree.makeDir("game/res/tilesets");
    ASSERT_TRUE(writeSolidPng(tree.path("game/res/tilesets/ground.png"), 16, 255, 255, 0));
    tree.makeDir("game/res/map");
    ASSERT_TRUE(writeSolidPng(tree.path("game/res/map/water.png"), 16, 255, 0, 255));
    // Four tiles side by side, each from its own tile set and layer, saved as the map
    // editor saves a map and its tile set files; the last tile set file
    // names its image from the map's folder.
    for (const std::string name : {"ground", "water"})
        tree.write("game/res/tilesets/" + name + ".tsx",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" "
                   "name=\"" +
                       name +
                       "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" columns=\"1\">\n"
                       " <image source=\"" +
                       name + ".png\" width=\"16\" height=\"16\"/>\n</tileset>\n");
    tree.write("game/res/map/level.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="4" height="1" tilewidth="16" tileheight="16" infinite="0" nextlayerid="5" nextobjectid="1">
 <tileset firstgid="1" name="up" tilewidth="16" tileheight="16" tilecount="1" columns="1">
  <image source="../tiles.png" width="16" height="16"/>
 </tileset>
 <tileset firstgid="2" name="beside" tilewidth="16" tileheight="16" tilecount="1" columns="1">
  <image source="../img/tiles.png" width="16" height="16"/>
 </tileset>
 <tileset firstgid="3" source="../tilesets/ground.tsx"/>
 <tileset firstgid="4" source="../tilesets/water.tsx"/>
 <layer id="1" name="red" width="4" height="1">
  <data encoding="csv">
1,0,0,0
</data>
 </layer>
 <layer id="2" name="green" width="4" height="1">
  <data encoding="csv">
0,2,0,0
</data>
 </layer>
 <layer id="3" name="yellow" width="4" height="1">
  <data encoding="csv">
0,0,3,0
</data>
 </layer>
 <layer id="4" name="magenta" width="4" height="1">
  <data encoding="csv">
0,0,0,4
</data>
 </layer>
</map>
)");
    tree.write("game/res/main.lua", R"lua(
local scene = cc.Scene:create()
scene:addChild(cc.TMXTiledMap:create('map/level.tmx'))
cc.Director:getInstance():runWithScene(scene)
)lua");
    struct Start {
        const char* what;
        std::string workingFolder;
        std::string resourceRoot;
    };
    const std::vector<Start> starts = {
        {"the game's folder, a relative root", root + "game", "res"},
        {"the game's folder, an absolute root", root + "game", root + "game/res"},
        {"elsewhere, a relative root", root + "elsewhere", "../game/res"},
        {"elsewhere, an absolute root", root + "elsewhere", root + "game/res"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        const std::string shot = tree.path("map-shot.png");
        std::error_code ignored;
        std::filesystem::remove(shot, ignored);
        const RunResult r =
            runClientWith(tree, {"--res", start.resourceRoot, "--frames", "2", "--screenshot", shot},
                          {"E2D_WRITABLE_PATH=" + tree.path("writable")}, {"/usr/bin/env", "-C", start.workingFolder});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("TMX"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Image:"), std::string::npos) << r.output;
        // The map's row is the bottom 16 pixels, red, green, yellow and
        // magenta; the clear colour above it.
        const struct {
            int x, y;
            unsigned int colour;
        } pixels[] = {{8, 40, 0xFF0000FFu},  {24, 40, 0x00FF00FFu}, {40, 40, 0xFFFF00FFu},
                      {56, 40, 0xFF00FFFFu}, {8, 16, 0x0000FFFFu},  {56, 16, 0x0000FFFFu}};
        for (const auto& p : pixels)
            EXPECT_TRUE(nearColour(pngPixel(shot, p.x, p.y), p.colour))
                << p.x << "," << p.y << ": " << std::hex << pngPixel(shot, p.x, p.y);
    }
}

// A plain 16-bit mono WAV of silence.
std::string silentWav(int frames)
{
    const auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 2;
    return "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) +
           le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4) + std::string(dataBytes, '\0');
}

// A game folder's files that cannot be read (a FIFO, a broken link) are
// refused by each loader in one line naming the file and why, and nothing
// after it; a sound among them is refused by play2d as a missing one is. On
// a machine without a sound output (the sound library given no driver),
// forty sound calls look for one once and say so once, and a missing sound
// is named at each call.
TEST_F(ShellRunTest, AFileThatCannotBeReadIsOneLineAndNoSoundOutputIsSaidOnce)
{
    const struct {
        const char* prefix;
        std::function<void(const std::string&)> make;
        std::string why; // of a file named "<prefix>-x.ext" pointing at "gone.ext"
    } kinds[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "not a regular file (a FIFO)"},
        {"link", [](const std::string& path) { ASSERT_EQ(symlink("gone", path.c_str()), 0); },
         "a broken link (to 'gone', which does not exist)"},
    };
    std::string script = "release_print('== start')\n";
    std::vector<std::string> expected;
    for (const auto& kind : kinds) {
        const std::string p = kind.prefix;
        for (const char* file :
             {"map.tmx", "sheet.plist", "sound.wav", "hero.png", "font.ttf", "fire.plist", "ui.json"})
            kind.make(tree.path("res/" + p + "-" + file));
        script += "release_print('map ' .. tostring(ccexp.TMXTiledMap:create('" + p + "-map.tmx')))\n" +
                  "cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile('" + p + "-sheet.plist')\n" +
                  "release_print('play2d ' .. ccexp.AudioEngine:play2d('" + p + "-sound.wav'))\n" +
                  "release_print('sprite ' .. tostring(cc.Sprite:create('" + p + "-hero.png')))\n" +
                  "release_print('label ' .. tostring(cc.Label:createWithTTF('hi', '" + p + "-font.ttf', 12)))\n" +
                  "cc.ParticleSystemQuad:create('" + p + "-fire.plist')\n" +
                  "release_print('layout ' .. tostring(cc.CSLoader:createNode('" + p + "-ui.json')))\n";
        expected.push_back("TMX: map \"" + tree.path("res/" + p + "-map.tmx") + "\" refused: " + kind.why);
        expected.push_back("SpriteFrameCache: sheet \"" + p + "-sheet.plist\" refused: " + kind.why +
                           "; no frames are added");
        expected.push_back("AudioEngine::play2d: \"" + p + "-sound.wav\" refused: " + kind.why);
        expected.push_back("Image: cannot read \"" + tree.path("res/" + p + "-hero.png") + "\": " + kind.why);
        expected.push_back("Label::initWithTTF refused: font file '" + p + "-font.ttf': " + kind.why);
        expected.push_back("particle list '" + p + "-fire.plist' refused: " + kind.why + ": the system starts empty");
        expected.push_back("layout '" + p + "-ui.json': cannot be read: " + kind.why);
    }
    tree.write("res/beep.wav", silentWav(800));
    script += R"lua(
local audio, simple = ccexp.AudioEngine, cc.SimpleAudioEngine:getInstance()
for i = 1, 10 do
    audio:play2d('beep.wav')
    audio:play2d('missing.wav')
    simple:playEffect('beep.wav')
    simple:playMusic('beep.wav')
end
release_print('== end')
)lua";
    tree.write("res/main.lua", script);
    expected.push_back("Audio: no audio output device; sound stays off (looked for again at most every 5 minutes, "
                       "when a sound is asked for)");
    for (int i = 0; i < 10; ++i)
        expected.push_back("AudioEngine::play2d: \"missing.wav\" refused: no such file in the search paths");

    const std::string outPath = tree.path("output.txt");
    const pid_t pid =
        startClient({"--res", tree.path("res"), "--frames", "2", "--screenshot", tree.path("shot.png")},
                    {"E2D_WRITABLE_PATH=" + tree.path("writable"), "ALSOFT_DRIVERS=no-such-driver"}, outPath);
    ASSERT_GT(pid, 0);
    const int status = waitForEnd(pid);
    const std::string output = TempTree::read(outPath);
    EXPECT_EQ(status, 0) << output;
    // Every line between the script's two marks that the script did not print.
    std::vector<std::string> said;
    std::istringstream lines(output);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "[LUA-print] == start" || line == "[LUA-print] == end")
            inside = line == "[LUA-print] == start";
        else if (inside && line.rfind("[LUA-print] ", 0) != 0)
            said.push_back(line);
    }
    std::sort(said.begin(), said.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(said, expected) << output;
    // Each loader answers for the kinds as for a missing file.
    for (const char* answer : {"[LUA-print] map nil\n", "[LUA-print] play2d -1\n", "[LUA-print] sprite nil\n",
                               "[LUA-print] label nil\n", "[LUA-print] layout nil\n"}) {
        std::size_t count = 0;
        for (std::size_t at = output.find(answer); at != std::string::npos; at = output.find(answer, at + 1))
            ++count;
        EXPECT_EQ(count, std::size(kinds)) << answer;
    }
}

// Without a sound output the sound library and ALSA below it have lines of
// their own to write as they look for one; the client keeps them quiet, so
// the engine's line is the only one, unless the user asked for the library's
// log (ALSOFT_LOGLEVEL), which brings back both. The output is missing on
// any machine: ALSA's only driver is given a default device it cannot find.
TEST_F(ShellRunTest, WithoutASoundOutputTheEnginesLineIsTheOnlyOne)
{
    tree.write("res/beep.wav", silentWav(800));
    tree.write("res/main.lua", "release_print('play ' .. ccexp.AudioEngine:play2d('beep.wav'))\n"
                               "cc.SimpleAudioEngine:getInstance():playEffect('beep.wav')");
    tree.write("asound.conf", "pcm.!default { @func refer name \"cards.none\" }\n");
    const std::vector<std::string> noOutput = {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + tree.path("asound.conf"),
                                               "E2D_WRITABLE_PATH=" + tree.path("writable")};
    const struct {
        const char* name;
        std::vector<std::string> more;
        bool librariesSpeak;
    } cases[] = {
        {"by default", {}, false},
        {"with the library's log asked for", {"ALSOFT_LOGLEVEL=1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = c.more;
        settings.insert(settings.end(), noOutput.begin(), noOutput.end());
        const RunResult r = runClientWith(
            tree, {"--res", tree.path("res"), "--frames", "1", "--screenshot", tree.path("shot.png")}, settings);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("[LUA-print] play -1\n"), std::string::npos) << r.output;
        std::size_t engine = 0, alsa = 0, openal = 0;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            engine += line.rfind("Audio: no audio output device; sound stays off", 0) == 0;
            alsa += line.rfind("ALSA lib ", 0) == 0;
            openal += line.rfind("AL lib: ", 0) == 0;
        }
        EXPECT_EQ(engine, 1u) << r.output;
        if (c.librariesSpeak) {
            EXPECT_GT(alsa, 0u) << r.output;
            EXPECT_GT(openal, 0u) << r.output;
        } else {
            EXPECT_EQ(alsa + openal, 0u) << r.output;
        }
    }
}

// Runs the client as a user without the right to read what its modes keep
// from it (the test runs as root on CI machines, which reads everything).
RunResult runClientWithoutOverride(const TempTree& tree, const std::vector<std::string>& arguments)
{
    const std::string outPath = tree.path("unreadable-output.txt");
    RunResult result;
    const pid_t pid =
        startClient(arguments, {}, outPath, {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"});
    if (pid > 0)
        result.status = waitForEnd(pid);
    result.output = TempTree::read(outPath);
    return result;
}

// A first script or a resource root the user may not read ends the client
// with a line naming it and the reason, before any frame runs.
TEST_F(ShellRunTest, WhatTheUserMayNotReadIsNamedWithTheReason)
{
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        E2D_MISSING_DEPENDENCY("/usr/bin/setpriv (util-linux) runs the client without the right to read everything");
    }
    tree.write("res/main.lua", "release_print('the script ran')");
    ASSERT_EQ(chmod(tree.path("res/main.lua").c_str(), 0), 0);
    const std::vector<std::string> common = {"--frames", "3", "--screenshot", tree.path("shot.png")};
    std::vector<std::string> args = {"--res", tree.path("res")};
    args.insert(args.end(), common.begin(), common.end());
    RunResult r = runClientWithoutOverride(tree, args);
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_NE(r.output.find("cannot run \"" + tree.path("res/main.lua") + "\": Permission denied"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("the script ran"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("frame(s)"), std::string::npos) << r.output;

    ASSERT_EQ(chmod(tree.path("res/main.lua").c_str(), 0644), 0);
    ASSERT_EQ(chmod(tree.path("res").c_str(), 0), 0);
    r = runClientWithoutOverride(tree, args);
    ASSERT_EQ(chmod(tree.path("res").c_str(), 0755), 0);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("e2d-client: the resource root " + tree.path("res") + " cannot be read: Permission denied"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("demo.conf"), std::string::npos) << r.output;
}

// The closing line counts the script errors logged, at start-up and during
// the frames.
TEST_F(ShellRunTest, TheClosingLineCountsScriptErrors)
{
    const struct {
        const char* name;
        const char* main;
        int least, most;
    } cases[] = {
        {"none", "release_print('fine')", 0, 0},
        // A call into the scripts that fails while the first script goes on.
        {"at start-up", R"lua(
LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "setPlatfromListener", { listener = function(event)
    if string.find(event, "^onInit") then error("listener failed") end
end })
)lua",
         1, 1},
        {"in each of three frames", R"lua(
cc.Director:getInstance():getScheduler():scheduleScriptFunc(function() error('tick failed') end, 0, false)
)lua",
         2, 3},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.main, 3);
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.output;
        const std::size_t at = r.output.find(" frame(s), mean ");
        const std::size_t count = r.output.find(", script errors ", at);
        ASSERT_NE(count, std::string::npos) << c.name << "\n" << r.output;
        const int errors = std::atoi(r.output.c_str() + count + 16);
        EXPECT_GE(errors, c.least) << c.name << "\n" << r.output;
        EXPECT_LE(errors, c.most) << c.name << "\n" << r.output;
    }
    // The exit statuses, their cases and how a game quits are in the help,
    // and every setting the client reads from the environment.
    TempTree none;
    const RunResult help = runClient(none, 1, "x.png", {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text :
         {"4 the first script failed", "cannot be read", "ended the frame loop itself", "before its first frame",
          "2 bad arguments", "cannot be written", "3 the first script", "return true", "not a regular file",
          "a broken link", "empty", "larger than 2 GiB", "d['end'](d)", "E2D_DEMO_PORT"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
    const std::set<std::string> variables = environmentSettingsOfTheClient();
    EXPECT_GE(variables.size(), 5u) << "the sources were not found";
    for (const std::string& variable : variables)
        EXPECT_NE(help.output.find("  " + variable + " "), std::string::npos) << variable << "\n" << help.output;
}

// Text with every run of white space made one space and the README's
// code marks dropped, so a phrase reads the same however a line wraps it.
std::string plainText(const std::string& text)
{
    std::string plain;
    for (char c : text) {
        if (c == '`')
            continue;
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space || (!plain.empty() && plain.back() != ' '))
            plain += space ? ' ' : c;
    }
    return plain;
}

// What a newcomer looks for first, said in the help and in the README alike:
// which first script runs when both forms are there, that print writes
// nothing while release_print reaches the log, the settings that choose the
// game's language, and every E2D_ setting the client reads; and the client
// does as they say.
TEST_F(ShellRunTest, TheHelpAndTheREADMESayWhatANewcomerLooksFor)
{
    tree.write("res/main.luac", "release_print('the compiled form ran')");
    tree.write("res/main.lua", "print('printed') release_print('language ' .. "
                               "cc.Application:getInstance():getCurrentLanguageCode())");
    const struct {
        const char* lcAll;
        const char* lang;
        const char* code;
    } languages[] = {{"fr_FR.UTF-8", "de_DE.UTF-8", "fr"}, {"", "de_DE.UTF-8", "de"}, {"", "C", "en"}};
    for (const auto& l : languages) {
        const RunResult r =
            runClientWith(tree, {"--res", tree.path("res"), "--frames", "1", "--screenshot", tree.path("shot.png")},
                          {std::string("LC_ALL=") + l.lcAll, std::string("LANG=") + l.lang,
                           "E2D_WRITABLE_PATH=" + tree.path("writable")});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("[LUA-print] language ") + l.code + "\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("compiled form ran"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("printed"), std::string::npos) << r.output;
    }

    TempTree none;
    const std::string help = plainText(runClient(none, 1, "x.png", {"--help"}).output);
    const std::string readme = plainText(TempTree::read(E2D_SOURCE_DIR + std::string("/README.md")));
    ASSERT_FALSE(readme.empty()) << "the README was not found";
    for (const char* phrase : {"main.lua, or main.luac when there is no main.lua", "print writes nothing",
                               "release_print writes its line to the log", "LC_ALL, LANG", "the game's language",
                               "or of LANG when LC_ALL is unset or empty"}) {
        EXPECT_NE(help.find(phrase), std::string::npos) << phrase << "\n" << help;
        EXPECT_NE(readme.find(phrase), std::string::npos) << phrase;
    }
    for (const std::string& variable : environmentSettingsOfTheClient())
        EXPECT_NE(readme.find("| " + variable + " |"), std::string::npos) << variable;
}

// A client started for a test, killed when the test leaves before it ended.
struct StartedClient {
    pid_t pid = -1;
    bool ended = false;
    int status = -1;
    ~StartedClient()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int end()
    {
        if (!ended) {
            status = waitForEnd(pid);
            ended = true;
        }
        return status;
    }
};

// Two clients on one writable path, each adding 1 to a stored counter 200
// times: the second is told in one line that the preferences are in use,
// and by which process, and counts in memory only, so the stored count is
// the first's, whole. Once both have ended the next client holds the file
// and its count is stored on top.
TEST_F(ShellRunTest, TwoClientsOnOneWritablePathDoNotOverwriteEachOthersPreferences)
{
    // Each copy counts, then runs frames until the test lets it go.
    tree.write("res/main.lua", R"lua(
local ud = cc.UserDefault:getInstance()
for i = 1, 200 do
    ud:setIntegerForKey('counter', ud:getIntegerForKey('counter', 0) + 1)
    ud:flush()
end
release_print('counted to ' .. ud:getIntegerForKey('counter', 0))
local director = cc.Director:getInstance()
local files = cc.FileUtils:getInstance()
director:getScheduler():scheduleScriptFunc(function()
    if files:isFileExist(files:getWritablePath() .. 'release') then director['end'](director) end
end, 0, false)
)lua");
    const std::vector<std::string> args = {"--res",     tree.path("res"), "--frames",
                                           "100000000", "--screenshot",   tree.path("shot.png")};
    const std::vector<std::string> settings = {"E2D_WRITABLE_PATH=" + tree.path("writable")};
    const std::string firstOut = tree.path("first.txt"), secondOut = tree.path("second.txt");
    StartedClient first, second;
    first.pid = startClient(args, settings, firstOut);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(waitForOutput(first.pid, firstOut, "[LUA-print] counted to 200\n", &first.ended, &first.status))
        << TempTree::read(firstOut);
    second.pid = startClient(args, settings, secondOut);
    ASSERT_GT(second.pid, 0);
    EXPECT_TRUE(waitForOutput(second.pid, secondOut, "[LUA-print] counted to ", &second.ended, &second.status));
    tree.write("writable/release", "");
    EXPECT_EQ(first.end(), 0) << TempTree::read(firstOut);
    EXPECT_EQ(second.end(), 0) << TempTree::read(secondOut);

    const std::string inUse =
        "preferences file '" + tree.path("writable/UserDefault.prefs") + "' is in use by process ";
    const std::string secondOutput = TempTree::read(secondOut);
    const std::size_t at = secondOutput.find(inUse);
    EXPECT_NE(secondOutput.find(inUse + std::to_string(first.pid) + " "), std::string::npos) << secondOutput;
    EXPECT_EQ(secondOutput.find(inUse, at + 1), std::string::npos) << "one line\n" << secondOutput;
    EXPECT_NE(secondOutput.find("[LUA-print] counted to 400\n"), std::string::npos) << secondOutput;
    EXPECT_EQ(TempTree::read(firstOut).find(inUse), std::string::npos);

    // Its lock went with the first client: the next one holds the file.
    const RunResult third = run("", 1);
    EXPECT_EQ(third.status, 0) << third.output;
    EXPECT_NE(third.output.find("[LUA-print] counted to 400\n"), std::string::npos) << third.output;
    EXPECT_EQ(third.output.find(inUse), std::string::npos) << third.output;
}

// A game folder of scripts only starts with the default settings; settings
// that are there but cannot be read stop it.
TEST_F(ShellRunTest, MissingSettingsMeanTheDefaults)
{
    std::remove(tree.path("res/demo.conf").c_str());
    RunResult r = run("release_print('started')", 1);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] started"), std::string::npos) << r.output;
    const std::string line = "e2d-client: no " + tree.path("res/demo.conf") + ": the default settings are used";
    const std::size_t at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "one line";
    EXPECT_NE(r.output.find("(480x320)"), std::string::npos) << r.output;

    tree.write("res/demo.conf", "width = wide\n");
    r = run("", 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("demo.conf:1: "), std::string::npos) << r.output;
    std::remove(tree.path("res/demo.conf").c_str());
    tree.makeDir("res/demo.conf");
    r = run("", 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
}

// A picture into a folder that is not there is refused before anything
// starts (usage status 2), not after the frames.
TEST_F(ShellRunTest, PicturesIntoMissingFoldersAreRefusedBeforeTheFirstFrame)
{
    tree.write("res/main.lua", "release_print('the script ran')");
    tree.write("a-file", "");
    const struct {
        const char* name;
        std::string screenshot;
        std::vector<std::string> more;
        const char* line;
    } cases[] = {
        {"screenshot", tree.path("absent/shot.png"), {}, "--screenshot '"},
        {"chosen frame", tree.path("shot.png"), {"--shot", "1:" + tree.path("absent/one.png")}, "--shot '"},
        {"a file as the folder", tree.path("a-file/shot.png"), {}, "its folder is not a folder"},
    };
    for (const auto& c : cases) {
        const RunResult r = runClient(tree, 2, c.screenshot, c.more);
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_EQ(r.output.find("the script ran"), std::string::npos) << c.name << "\n" << r.output;
    }
    EXPECT_NE(runClient(tree, 2, tree.path("absent/shot.png")).output.find("its folder does not exist"),
              std::string::npos);
}

// A window shows its frames: it writes a picture only when one is asked
// for, so a window run leaves the folder it started in as it was, and
// starts from a folder the user may not write. Headless, the last frame
// goes to screenshot.png unless another file is named.
TEST_F(ShellRunTest, AWindowRunWritesAPictureOnlyWhenAskedFor)
{
    tree.write("res/main.lua", "release_print('the script ran')");
    const std::string folder = tree.path("here");
    const std::string usersOwn = "a file of the user's, not a picture";
    // SDL's offscreen driver gives a window without a display server.
    const std::vector<std::string> window = {"SDL_VIDEODRIVER=offscreen",
                                             "E2D_WINDOW_BACKEND=sdl",
                                             "DISPLAY=",
                                             "WAYLAND_DISPLAY=",
                                             std::string("LSAN_OPTIONS=suppressions=") + E2D_TEST_SOURCE_DIR +
                                                 "/support/lsan.supp",
                                             "E2D_WRITABLE_PATH=" + tree.path("writable")};
    const std::vector<std::string> inFolder = {"/usr/bin/env", "-C", folder};
    const struct {
        const char* name;
        std::vector<std::string> more;
        bool headless;
        const char* line;
        bool replaced; // screenshot.png in the folder
    } cases[] = {
        {"a window", {}, false, ", no screenshot (none was asked for)", false},
        {"a window with a chosen frame", {"--shot", "1:chosen.png"}, false, "frame 1, screenshot chosen.png", false},
        {"a window with a screenshot", {"--screenshot", "asked.png"}, false, ", screenshot asked.png (", false},
        {"headless", {}, true, ", screenshot screenshot.png (", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        tree.write("here/screenshot.png", usersOwn);
        std::vector<std::string> args = {"--res", tree.path("res"), "--frames", "2"};
        if (!c.headless)
            args.push_back("--window");
        args.insert(args.end(), c.more.begin(), c.more.end());
        const RunResult r = runClientWith(tree, args, window, inFolder);
        if (!c.headless && r.output.find("GLViewImpl: no window") != std::string::npos) {
            E2D_MISSING_DEPENDENCY("SDL's offscreen video driver gives no GLES 2 window:\n" + r.output);
        }
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
        EXPECT_EQ(TempTree::read(folder + "/screenshot.png") != usersOwn, c.replaced) << r.output;
        for (const std::string& asked : c.more) {
            if (asked.find(".png") != std::string::npos) {
                EXPECT_NE(pngPixel(folder + "/" + asked.substr(asked.find(':') + 1), 1, 1), 0u) << asked;
            }
        }
    }

    // From a folder the user may not write (the test runs as root on CI
    // machines, which writes everywhere; the client runs without that right).
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        E2D_MISSING_DEPENDENCY("/usr/bin/setpriv (util-linux) runs the client without the right to write everywhere");
    }
    std::filesystem::remove_all(folder);
    tree.makeDir("here");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    std::vector<std::string> through = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
    through.insert(through.end(), inFolder.begin(), inFolder.end());
    const RunResult r = runClientWith(tree, {"--res", tree.path("res"), "--frames", "2", "--window"}, window, through);
    // Headless, the default picture has no place there: refused before the
    // game starts, as a named one would be, saying which picture that is and
    // how to name another.
    const RunResult headless = runClientWith(tree, {"--res", tree.path("res"), "--frames", "2"}, window, through);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] the script ran"), std::string::npos) << r.output;
    EXPECT_EQ(headless.status, 2) << headless.output;
    EXPECT_EQ(headless.output,
              "e2d-client: the default screenshot 'screenshot.png' of a headless run (its last frame, in the folder "
              "the client runs in) cannot be written: its folder may not be written; name another file with "
              "--screenshot FILE\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The client's own lines echo what it was given (arguments, the resource
// root, a value of demo.conf) escaped as every log line is: no byte of it
// reaches the terminal as a control.
TEST_F(ShellRunTest, TheClientsOwnLinesAreEscaped)
{
    tree.write("res/main.lua", "release_print('the script ran')");
    tree.write("bad-settings/main.lua", "release_print('the script ran')");
    tree.write("bad-settings/demo.conf", "width = \x1b[2J\a\n");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string line;
    } cases[] = {
        {"--frames", {"--frames", "\x1b[31m9\a"}, 2, "--frames '\\x1b[31m9\\x07': not a whole number"},
        {"--shot", {"--shot", "\x1b]0;x\a"}, 2, "--shot '\\x1b]0;x\\x07': needs FRAME:FILE"},
        {"--screenshot",
         {"--screenshot", tree.path("gone\x1b[5m/shot.png")},
         2,
         "gone\\x1b[5m/shot.png': its folder does not exist"},
        {"an unknown argument", {"--\x1b[8m"}, 2, "unknown argument '--\\x1b[8m' (see --help)"},
        {"the resource root",
         {"--res", tree.path("no\x1b[5mroot\a")},
         1,
         "no\\x1b[5mroot\\x07 cannot be read: No such file or directory"},
        {"a value of demo.conf",
         {"--res", tree.path("bad-settings")},
         1,
         "demo.conf:1: bad value for 'width': '\\x1b[2J\\x07' not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--res", tree.path("res"), "--screenshot", tree.path("shot.png")};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const RunResult r = runClientWith(tree, args, {"E2D_WRITABLE_PATH=" + tree.path("writable")});
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find_first_of("\x1b\a"), std::string::npos) << r.output;
    }
}

// A first script whose error handler fails too, or that does not decrypt,
// or that fails after it made widgets, ends the client cleanly with the
// first script's failure status; what it made is cleaned up after the
// script engine without a word.
TEST_F(ShellRunTest, BadFirstScriptsEndTheClientCleanly)
{
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        const char* line;
        int status;
    } cases[] = {
        {"error handler that fails", "main.lua",
         "function __G__TRACKBACK__(m) error('handler broke') end error('first')", "the error handler failed too", 4},
        {"handler that recurses until the stack is gone", "main.lua",
         "function __G__TRACKBACK__(m) return 1 + __G__TRACKBACK__(m) end error('first')",
         "the error handler failed too", 4},
        // A script that does not decrypt cannot be loaded.
        {"encrypted with another key", "main.luac",
         signedScript("release_print('decrypted')", std::string(E2D_SCRIPT_CIPHER_KEY) + "-not",
                      E2D_SCRIPT_CIPHER_SIGN),
         "does not decrypt", 4},
        // The buttons wait in the autorelease pool, which is emptied after
        // the script engine has gone; their parts are cleaned up then.
        {"an error after widgets were made", "main.lua",
         "for i = 1, 3 do ccui.Button:create() end error('the first script stops here')", "the first script stops here",
         4},
    };
    for (const auto& c : cases) {
        std::remove(tree.path("res/main.lua").c_str());
        std::remove(tree.path("res/main.luac").c_str());
        tree.write("res/" + c.file, c.bytes);
        const RunResult r = runClient(tree, 2, tree.path("shot.png"));
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_EQ(r.output.find("[LUA-print] decrypted"), std::string::npos) << c.name;
        EXPECT_EQ(r.output.find("not sent"), std::string::npos) << c.name << "\n" << r.output;
    }
    // The right key runs it.
    std::remove(tree.path("res/main.lua").c_str());
    std::remove(tree.path("res/main.luac").c_str());
    tree.write("res/main.luac",
               signedScript("release_print('decrypted')", E2D_SCRIPT_CIPHER_KEY, E2D_SCRIPT_CIPHER_SIGN));
    const RunResult r = runClient(tree, 1, tree.path("shot.png"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] decrypted"), std::string::npos) << r.output;
}

// Login and payment answered with the results channel.conf presets.
TEST_F(ShellRunTest, ChannelAnswersWithThePresetResults)
{
    tree.write("res/channel.conf", "channel_type = 12\nuser_id = player-12\nuser_token = t\npay_result = -401\n");
    const RunResult r = run(R"lua(
local function onEvent(event)
    local name, payload = string.match(event, "^([^|]*)|(.*)$")
    if name == "onLogin" then
        release_print("login account " .. string.match(payload, '"account": "([^"]*)"'))
        LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "callPlatformFunc",
            { func = "pay", id = "gem", orderId = "CP-7", price = 6, count = 1 })
    end
end
LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "setPlatfromListener", { listener = onEvent })
LuaObjcBridge.callStaticMethod("LuaObjectCBridge", "callPlatformFunc", { func = "login" })
)lua",
                            4);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[LUA-print] login account player-12"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("充值失败数据local-order-1,CP-7"), std::string::npos) << r.output;

    tree.write("res/channel.conf", "channel_type = twelve\n");
    const RunResult bad = run("");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("refusing channel.conf: line 1"), std::string::npos) << bad.output;
}

// A URL given on the command line reaches the channel service once the
// game has started; a bad one is refused with a log line and the game runs
// without it.
TEST_F(ShellRunTest, AURLOnTheCommandLineIsHandedToTheChannel)
{
    tree.write("res/main.lua", "release_print('the game started')");
    const std::string handed = "LocalChannelService: openURLWithOptions: a URL of scheme ";
    const struct {
        const char* name;
        std::vector<std::string> more;
        int status;
        std::string line;    // in the output
        bool reachesChannel; // the channel's line is there
    } cases[] = {
        {"a URL", {"--open-url", "e2dgame://join?room=7"}, 0, handed + "'e2dgame' (21 bytes)", true},
        {"a space in it", {"--open-url", "e2dgame://a b"}, 0, "refusing the URL 'e2dgame://a b' (13 bytes)", false},
        {"twice", {"--open-url", "a:b", "--open-url", "c:d"}, 2, "--open-url may be given once", false},
        {"no value", {"--open-url"}, 2, "--open-url needs a value", false},
    };
    for (const auto& c : cases) {
        const RunResult r = runClient(tree, 1, tree.path("shot.png"), c.more);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_EQ(r.output.find(handed) != std::string::npos, c.reachesChannel) << c.name << "\n" << r.output;
        // The game runs whatever became of the URL.
        EXPECT_EQ(r.output.find("[LUA-print] the game started") != std::string::npos, c.status == 0) << c.name;
    }
    TempTree none;
    const RunResult help = runClient(none, 1, "x.png", {"--help"});
    EXPECT_NE(help.output.find("--open-url URL"), std::string::npos) << help.output;
}

// A window runs until its user closes it, with or without a frame count;
// closing it is a normal end: status 0 and the last frame drawn as the
// screenshot. Headless, one frame is the default.
TEST_F(ShellRunTest, AWindowRunsUntilItIsClosedAndClosingIsANormalEnd)
{
    std::string problem;
    const std::string display = VirtualXServer::display(&problem);
    if (display.empty()) {
        E2D_MISSING_DEPENDENCY(problem);
    }
    // Each frame paints the window in a colour that counts the frames (red
    // the low byte, green the high one) and says which it painted: the
    // screenshot must be the last frame painted.
    // (Cleared, not drawn: the GL driver keeps what a drawing program makes
    // in a module it unloads at exit, out of the leak check's sight.)
    tree.write("res/main.lua", R"lua(
local director = cc.Director:getInstance()
local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    director:setClearColor({r = (frames % 256) / 255, g = (math.floor(frames / 256) % 256) / 255, b = 200 / 255, a = 1})
    release_print('painted frame ' .. frames)
    if frames == 5 then release_print('five frames drawn') end
end, 0, false)
)lua");
    const std::string outPath = tree.path("window-output.txt");
    const std::string shot = tree.path("window.png");
    const std::string late = tree.path("late.png");
    // Each backend of the port once: one without a frame count, one with a
    // count it never reaches.
    const struct {
        const char* backend;
        std::vector<std::string> frames;
    } cases[] = {
        {"sdl", {}},
        {"glfw", {"--frames", "100000", "--shot", "90000:" + late}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.backend) + (c.frames.empty() ? ", no frame count" : ", 100000 frames"));
        std::remove(shot.c_str());
        std::vector<std::string> args = {"--res", tree.path("res"), "--window", "--screenshot", shot};
        args.insert(args.end(), c.frames.begin(), c.frames.end());
        // The GL driver keeps allocations for the life of the process: the
        // test programs' list leaves them out of the leak check.
        const pid_t pid =
            startClient(args,
                        {"DISPLAY=" + display, std::string("E2D_WINDOW_BACKEND=") + c.backend,
                         std::string("LSAN_OPTIONS=suppressions=") + E2D_TEST_SOURCE_DIR + "/support/lsan.supp",
                         "E2D_WRITABLE_PATH=" + tree.path("writable")},
                        outPath);
        ASSERT_GT(pid, 0);
        bool ended = false;
        int early = -1;
        if (!waitForOutput(pid, outPath, "[LUA-print] five frames drawn", &ended, &early)) {
            if (!ended)
                waitForEnd(pid);
            FAIL() << "the window did not run 5 frames (exit status " << early << ")\n" << TempTree::read(outPath);
        }
        // The window is there once frames run; the close may need a moment
        // to reach a client the machine keeps busy.
        std::string why;
        bool asked = false;
        for (int attempt = 0; attempt < 100 && !(asked = VirtualXServer::closeWindowsOf(pid, &why)); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(asked) << why;
        const int status = waitForEnd(pid);
        const std::string output = TempTree::read(outPath);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("e2d-client: the window was closed after "), std::string::npos) << output;
        EXPECT_EQ(output.find("no frame was drawn"), std::string::npos) << output;
        const std::string painted = "[LUA-print] painted frame ";
        const std::size_t lastPainted = output.rfind(painted);
        ASSERT_NE(lastPainted, std::string::npos) << output;
        const long lastFrame = std::strtol(output.c_str() + lastPainted + painted.size(), nullptr, 10);
        ASSERT_GE(lastFrame, 5);
        const unsigned int pixel = pngPixel(shot, 32, 24);
        EXPECT_EQ(static_cast<long>((pixel >> 24) + ((pixel >> 16) & 0xFF) * 256), lastFrame)
            << "the screenshot is not the last frame painted: pixel " << std::hex << pixel;
        EXPECT_EQ(pixel & 0xFFFF, 200u << 8 | 0xFF) << std::hex << pixel;
        if (!c.frames.empty()) {
            EXPECT_NE(output.find("frame 90000 was not reached"), std::string::npos) << output;
            EXPECT_NE(access(late.c_str(), F_OK), 0);
        }
    }
    // Headless, without a frame count: one frame.
    const pid_t pid = startClient({"--res", tree.path("res"), "--screenshot", shot},
                                  {"E2D_WRITABLE_PATH=" + tree.path("writable")}, outPath);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForEnd(pid), 0);
    EXPECT_NE(TempTree::read(outPath).find("e2d-client: 1 frame(s), "), std::string::npos) << TempTree::read(outPath);
}

} // namespace

} // namespace e2d::test
