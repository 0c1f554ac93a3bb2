// Start-up of the game shell: what is in place when the first script runs,
// the rules for the first script's result, bad first scripts, and the
// order of the life-cycle calls.

#include "ShellFixture.h"

#include "2d/core/Director.h"
#include "bindings/LuaCrashReporterFunctions.h"
#include "connection/LuaObjectBridge.h"
#include "platform/FileUtils.h"
#include "platform/FrameDriver.h"
#include "platform/GLView.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "shell/PlatformSDK.h"
#include "shell/RootViewController.h"
#include "support/ScriptCipher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

using AppStartupTest = ShellFixture;

// Launches the shell with small Lua scripts and checks the result from both sides: script globals
// are read back with eval, while the channel, the crash reporter, the frame loop and the log are
// asked in C++. The fixture's order list gathers notes from scripts, audio and the channel in one
// sequence, so a test clears it just before the calls it wants to compare. Tests over a table of
// launches tear the fixture down and set it up again for each row. Each launch must succeed before
// anything is read, since a failed one is taken as a missing display.
bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the sizes are unsigned: for a text shorter than the tail
    // the subtraction would wrap to a huge position and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(AppStartupTest, TheFirstScriptFindsTheWorldReady)
{
    // The "and" chains turn a missing module into nil, so type gives "nil" and the comparison
    // below shows the gap, where a plain index of nil would raise an error and leave the globals
    // unset.
    if (!launch(R"(
seen = table.concat({
    type(LuaObjcBridge.callStaticMethod), type(bsReadFile), type(vexorReportLuaException), type(vexorLog),
    type(package.preload["protobuf.c"]), type(cc), type(ccexp and ccexp.AudioEngine),
    type(sp and sp.SkeletonAnimation and sp.SkeletonAnimation.create) }, ",")
modules = table.concat({ type(ccui and ccui.Widget and ccui.Widget.addClickEventListener),
    type(cc.TableView and cc.TableView.setDataSource), type(ccexp.WebView and ccexp.WebView.setOnDidFinishLoading) }, ",")
function reported(a, b, c) ShellProbe.note("reported " .. a .. b .. c) end
)"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(eval("seen"), "function,function,function,function,function,table,table,function");
    // The UI and extension modules with their hand-written functions.
    EXPECT_EQ(eval("modules"), "function,function,function");
    EXPECT_TRUE(reporter.isStarted());
    // 0.025 seconds a frame is 40 frames a second.
    EXPECT_FLOAT_EQ(Director::getInstance()->getAnimationInterval(), 0.025f);
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);

    // Appended in this order, after what was there (the root stays the
    // last place searched).
    const std::vector<std::string>& paths = FileUtils::getInstance()->getSearchPaths();
    // Just the three endings are picked out, so other search paths do not disturb the comparison;
    // "src/64bit/" does not end in "src/", so no entry is taken twice. The whole string is
    // compared afterwards, which also holds the paths to their relative form.
    std::vector<std::string> appended;
    for (const auto& p : paths) {
        if (endsWith(p, "res/") || endsWith(p, "src/64bit/") || endsWith(p, "src/"))
            appended.push_back(p);
    }
    EXPECT_EQ(appended, (std::vector<std::string>{"res/", "src/64bit/", "src/"}));
    // Calling back on an empty vector is undefined, so the test has to stop here if there are no
    // paths.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), FileUtils::getInstance()->getDefaultResourceRootPath());

    // The connection's reports reach script globals.
    LuaObjectBridge::doLuaBy3Int("reported", 1, 2, 3);
    EXPECT_EQ(order.back(), "reported 123");

    // After the launch the channel service is set up and observed.
    EXPECT_TRUE(channel.isConfigured());
    const auto& calls = channel.getCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "configure");
    EXPECT_EQ(calls[1], "initialize");
    EXPECT_TRUE(PlatformSDK::getInstance()->hasInit());
    EXPECT_TRUE(frameLoopRunning());
    EXPECT_EQ(runFrames(2), 2);
    EXPECT_TRUE(logged("初始化成功"));
}

TEST_F(AppStartupTest, TheFirstScriptsResultDecidesTheFrameLoop)
{
    const struct {
        const char* body; // null: no first script at all
        // 4294967296 is 2 to the power 32, so its low 32 bits are zero: narrowed to a 32-bit
        // integer it would read as 0 and start the loop. 0.5 cut to a whole number would do the
        // same, so the result has to be judged as the script's own number.
        bool loopRuns;
        // The semicolon in the rows ends the value, so "returned 1;" does not match a log that
        // says 1.0.
        const char* logLine;
        bool failed; // did not load, or its main chunk raised an error
    } cases[] = {
        {nullptr, true, "no first script", false},
        {"error('boom')", true, "script error", true},
        {"pcall(error, 'caught') return 0", true, "", false},
        // Any non-zero number or true stops it, whatever its size or
        // fraction; the log names the value as the script gave it.
        {"return 1", false, "returned 1;", false},
        {"return true", false, "returned true;", false},
        {"return -1", false, "returned -1;", false},
        {"return -2.5", false, "returned -2.5;", false},
        {"return 0.5", false, "returned 0.5;", false},
        {"return 4294967296", false, "returned 4294967296;", false},
        {"return -4294967296", false, "returned -4294967296;", false},
        {"return '7'", false, "returned the string \"7\", read as the number 7;", false},
        // Any other value starts it, and the log says why.
        {"return 0", true, "returned 0, neither true nor a non-zero number; the frame loop runs", false},
        {"return -0.0", true, "returned -0, neither", false},
        {"return false", true, "returned false, neither", false},
        {"return nil", true, "", false},
        {"return 'text'", true, "returned the string \"text\", neither", false},
        {"return {}", true, "returned a table, neither", false},
        {"", true, "", false},
    };
    for (const auto& c : cases) {
        // The test framework has already called SetUp and will call TearDown at the end, so
        // tearing down first keeps the calls in pairs.
        TearDown();
        order.clear();
        SetUp();
        // A null body launches without giving a script, while the empty body is a script with no
        // statements; only the first expects "no first script".
        const bool ok = c.body ? launch(c.body) : launchAsIs();
        if (!ok)
            E2D_MISSING_DEPENDENCY("no headless EGL display");
        const std::string name = c.body ? c.body : "(missing)";
        EXPECT_EQ(frameLoopRunning(), c.loopRuns) << name;
        EXPECT_TRUE(logged(c.logLine)) << name;
        EXPECT_FALSE(logged("returned nothing")) << name;
        // An error caught by pcall is no failure; of these rows only the uncaught error('boom')
        // sets the flag.
        EXPECT_EQ(app->firstScriptFailed(), c.failed) << name;
        // The channel service is set up whatever the script did.
        EXPECT_TRUE(channel.isConfigured()) << name;
        EXPECT_TRUE(PlatformSDK::getInstance()->hasInit()) << name;
    }
}

TEST_F(AppStartupTest, BadFirstScriptsAreReportedAndTheLoopRuns)
{
    // The compiled rows are built with the shell's own key and sign; the wrong-key row alters the
    // key alone, so it is the decryption that fails.
    const std::string key = LuaStack::builtinCipherKey();
    const std::string sign = LuaStack::builtinCipherSign();
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        // In the last row the script's second line raises the error, hence the :2: after the chunk
        // name.
        const char* logLine;
        // "nil" shows that the chunk never ran, "started" that it ran up to its error, and
        // "handled" that __G__TRACKBACK__ was called.
        const char* ran; // the value of the global "ran" afterwards
        bool failed;
    } cases[] = {
        {"wrong key", "main.luac", signedScript("ran = 'yes'", key + "x", sign), "does not decrypt", "nil", true},
        {"right key", "main.luac", signedScript("ran = 'yes'", key, sign), "", "yes", false},
        {"does not compile", "main.lua", "ran = = 1", "cannot load", "nil", true},
        {"handler fails too", "main.lua",
         "function __G__TRACKBACK__(m) error('again') end ran = 'started' error('first')",
         "the error handler failed too", "started", true},
        {"handler reports", "main.lua",
         "function __G__TRACKBACK__(m) ran = 'handled' return 'handled: ' .. m end error('first')",
         "script error: handled: ", "handled", true},
        // The chunk is named by its path below the resource root, whatever
        // the depth of the folder that holds the root.
        {"named below the root", "src/main.lua", "ran = 'named'\nerror('deep')",
         "script error: [string \"src/main.lua\"]:2: deep", "named", true},
    };
    for (const auto& c : cases) {
        TearDown();
        order.clear();
        SetUp();
        tree.write("res/" + c.file, c.bytes);
        if (!launchAsIs())
            E2D_MISSING_DEPENDENCY("no headless EGL display");
        EXPECT_TRUE(frameLoopRunning()) << c.name;
        EXPECT_TRUE(logged(c.logLine)) << c.name;
        EXPECT_EQ(eval("ran"), c.ran) << c.name;
        EXPECT_EQ(app->firstScriptFailed(), c.failed) << c.name;
        EXPECT_EQ(runFrames(1), 1) << c.name;
    }
}

// main.lua is the first script whenever it is there, and main.luac is
// then passed over: one that no reader could take is named in one line (a
// regular one silently). A main.lua that is a broken link is there too, and
// refused as what it is.
TEST_F(AppStartupTest, AMainLuacPassedOverThatIsNoFileIsNamed)
{
    const std::string broken = "a broken link (to 'gone', which does not exist)";
    const struct {
        const char* name;
        std::function<void(TempTree&)> make; // makes main.luac, or main.lua
        const char* ran;
        // The texts begin at the quote that closes the logged path, so the path itself is not
        // compared.
        std::string line; // "" when nothing is said of the files
    } cases[] = {
        {"a FIFO main.luac", [](TempTree& t) { ASSERT_EQ(::mkfifo(t.path("res/main.luac").c_str(), 0600), 0); },
         "source", "\" is passed over: not a regular file (a FIFO); main.lua is the first script, since it is there"},
        {"a folder main.luac", [](TempTree& t) { t.makeDir("res/main.luac"); }, "source",
         "\" is passed over: not a regular file (a folder); main.lua is the first script, since it is there"},
        {"a broken link main.luac",
         [](TempTree& t) { ASSERT_EQ(::symlink("gone", t.path("res/main.luac").c_str()), 0); }, "source",
         "\" is passed over: " + broken + "; main.lua is the first script, since it is there"},
        {"a regular main.luac", [](TempTree& t) { t.write("res/main.luac", "ran = 'compiled'"); }, "source", ""},
        {"a broken link main.lua",
         [](TempTree& t) {
             // A main.luac that would run is put beside the broken link, so "nil" in ran shows
             // that it is not used as a fallback.
             t.write("res/main.luac", "ran = 'compiled'");
             // symlink fails on a name that exists, so the regular main.lua has to go first.
             std::filesystem::remove(t.path("res/main.lua"));
             ASSERT_EQ(::symlink("gone", t.path("res/main.lua").c_str()), 0);
         },
         "nil", "\": " + broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The tree outlives the launches: each case starts from neither file.
        for (const char* file : {"res/main.lua", "res/main.luac"})
            std::filesystem::remove_all(tree.path(file));
        // Written before make runs, because the last row replaces it.
        tree.write("res/main.lua", "ran = 'source'");
        c.make(tree);
        if (!launchAsIs())
            E2D_MISSING_DEPENDENCY("no headless EGL display");
        EXPECT_EQ(eval("ran"), c.ran);
        // "main.lua" is also the start of "main.luac", so this gathers the lines about either
        // file.
        std::vector<std::string> named;
        for (const std::string& line : logCapture->lines())
            if (line.find("main.lua") != std::string::npos)
                named.push_back(line);
        if (c.line.empty()) {
            EXPECT_EQ(named, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << testing::PrintToString(named);
        EXPECT_NE(named[0].find(c.line), std::string::npos) << named[0];
    }
}

TEST_F(AppStartupTest, BackgroundTellsAudioThenScriptsThenTheChannel)
{
    if (!launch(R"(
function applicationDidEnterBackground() ShellProbe.note("script background") end
function applicationWillEnterForeground() ShellProbe.note("script foreground") end
)"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    order.clear();
    // Called directly, the controller gives no resign or become-active entries; those appear in
    // the second half, through the driver.
    controller->applicationDidEnterBackground();
    controller->applicationWillEnterForeground();
    EXPECT_EQ(order, (std::vector<std::string>{"audio pause", "script background",
                                               "channel applicationDidEnterBackground", "audio resume",
                                               "script foreground", "channel applicationWillEnterForeground"}));
    // The window's iconify reaches the same calls through the frame driver.
    order.clear();
    // The repeated false adds nothing: three calls give eight entries, four for leaving and four
    // for coming back.
    FrameDriver::getInstance()->setAppActive(false);
    FrameDriver::getInstance()->setAppActive(false);
    FrameDriver::getInstance()->setAppActive(true);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "channel applicationWillResignActive", "audio pause", "script background",
                         "channel applicationDidEnterBackground", "audio resume", "script foreground",
                         "channel applicationWillEnterForeground", "channel applicationDidBecomeActive"}));
    // The director is not paused by the background.
    EXPECT_FALSE(Director::getInstance()->isPaused());
}

// With an empty script neither function exists, so the audio and channel entries follow each other
// with nothing between. Termination reaches the channel without an audio entry.
TEST_F(AppStartupTest, MissingLifeCycleFunctionsAreSilent)
{
    if (!launch(""))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    order.clear();
    controller->applicationDidEnterBackground();
    controller->applicationWillEnterForeground();
    controller->applicationWillTerminate();
    EXPECT_EQ(order,
              (std::vector<std::string>{"audio pause", "channel applicationDidEnterBackground", "audio resume",
                                        "channel applicationWillEnterForeground", "channel applicationWillTerminate"}));
}

TEST_F(AppStartupTest, OrientationsFollowTheChannel)
{
    if (!launch(""))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 24);
    // This is a copy, so a change counts only once setSettings hands it back.
    auto settings = channel.getSettings();
    settings.orientations = 2;
    channel.setSettings(settings);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 24) << "only channel 39 chooses";
    settings.channelType = 39;
    channel.setSettings(settings);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 2);
    // The view controller answers 26 while the controller answers 2, so the two are separate
    // values.
    EXPECT_EQ(controller->getViewController().supportedInterfaceOrientations(), 26);
    EXPECT_TRUE(controller->getViewController().prefersStatusBarHidden());
}

TEST_F(AppStartupTest, ReadFileReturnsTheBytesAsStored)
{
    // The length is given because a string built from the literal alone would stop at the first
    // zero byte and hold just "a".
    tree.write("res/src/blob.bin", std::string("a\0b\0c", 5));
    if (!launch(R"(
whole = bsReadFile("blob.bin")
last = bsReadFile("ignored", "blob.bin")
missing = bsReadFile("no-such-file")
wrong = bsReadFile({})
)"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(eval("#whole"), "5");
    EXPECT_EQ(eval("whole == 'a\\0b\\0c'"), "true");
    EXPECT_EQ(eval("#last"), "5");
    // A failed read gives the script an empty string rather than nil, and the reason goes to the
    // log.
    EXPECT_EQ(eval("missing"), "");
    EXPECT_EQ(eval("type(missing)"), "string");
    EXPECT_EQ(eval("wrong"), "");
    EXPECT_TRUE(logged("bsReadFile: cannot read 'no-such-file'"));
    EXPECT_TRUE(logged("bsReadFile: needs a path"));
}

TEST_F(AppStartupTest, CrashReporterFunctionsForward)
{
    if (!launch(R"(
vexorSetUserId("u-1")
vexorSetTag(7)
vexorAddUserValue("zone", "3")
vexorAddUserValue("gone", "x")
vexorRemoveUserValue("gone")
vexorLog(0, "net", "lost")
vexorReportLuaException("bad thing", "traceback here", true)
)"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(reporter.getUserId(), "u-1");
    EXPECT_EQ(reporter.getTag(), 7);
    // "gone" was added and removed again, which leaves "zone".
    EXPECT_EQ(reporter.getUserValues().size(), 1u);
    // vexorLog does not count as a report.
    EXPECT_EQ(reporter.getReportCount(), 1);
    EXPECT_TRUE(logged("CrashReporter [5] net: lost"));
    EXPECT_TRUE(logged("bad thing"));
    const struct {
        double script;
        // 0 becomes 5 and 1 becomes 4, so the two scales run in opposite directions; 5, 6, the
        // negative and the fractional level give 0. Script levels are doubles so that 2.5 can be
        // tried.
        int reporter;
    } levels[] = {{0, 5}, {1, 4}, {5, 0}, {6, 0}, {-1, 0}, {2.5, 0}};
    for (const auto& l : levels)
        EXPECT_EQ(crashReporterLevelOf(l.script), l.reporter) << l.script;
}

} // namespace

} // namespace e2d::test
