// Errors of calls into the scripts as the log gives them: a callback failing
// every frame is written once in full, with where it was raised, and its
// repeats counted in one line a second; what counts as the same error. The
// log's clock is driven by the tests.

#include "LuaTestHost.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/ScriptErrorLog.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "support/LogCapture.h"
}

#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

double s_now = 0.0;

double drivenNow()
{
    return s_now;
}

class SchedulingDirector : public DirectorSeam {
public:
    Scheduler* getScheduler() override { return scheduler; }
    Node* getRunningScene() override { return nullptr; }
    Vec2 convertToGL(const Vec2& p) override { return p; }

    Scheduler* scheduler = nullptr;
};

class ScriptErrorLogTest : public LuaTestHost {
public:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        s_now = 5000.0;
        ScriptErrorLog::setClockForTesting(&drivenNow);
        director.scheduler = new Scheduler();
        previous = DirectorSeam::install(&director);
        logCapture.emplace([this](const std::string& line) {
            if (line.rfind("LuaStack: ", 0) == 0)
                lines.push_back(line);
        });
    }
    void TearDown() override
    {
        logCapture.reset();
        DirectorSeam::install(previous);
        director.scheduler->release();
        ScriptErrorLog::setClockForTesting(nullptr);
        LuaTestHost::TearDown();
    }

    // Runs a chunk named as a game file is.
    void runFile(const char* name, const std::string& code)
    {
        ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), name), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    int handlerOf(const char* global)
    {
        lua_getglobal(L, global);
        const int handler = refScriptFunction(L, lua_gettop(L));
        lua_pop(L, 1);
        return handler;
    }
    // A frame of 1/64 s, a step the clock keeps exactly: 64 make a second.
    void frame()
    {
        s_now += 1.0 / 64.0;
        director.scheduler->update(1.0f / 64.0f);
    }

    // Whether a line gives the error with the message in full, with its
    // traceback.
    bool writtenInFull(const std::string& message) const
    {
        for (const std::string& line : lines)
            if (line.rfind("LuaStack: script error: " + message + "\n\tstack traceback:\n\t", 0) == 0)
                return true;
        return false;
    }

    SchedulingDirector director;
    DirectorSeam* previous = nullptr;
    std::vector<std::string> lines;
    // Declared after what its handler fills, so it ends first.
    std::optional<LogCapture> logCapture;
};

// A scheduled update failing in each of 100 frames: the first error is
// written with its traceback, the repeats are counted and written once a
// second, the last count a second after it stopped failing.
TEST_F(ScriptErrorLogTest, AnUpdateFailingEveryFrameIsWrittenOnceThenCountedOnceASecond)
{
    runFile("game/world.lua", "function update(dt)\n"
                              "  local state = nil\n"
                              "  return state.x\n"
                              "end\n");
    Scheduler* scheduler = director.scheduler;
    const unsigned int entry = scheduler->scheduleScriptFunc(static_cast<unsigned int>(handlerOf("update")), 0, false);
    frame(); // starts the timer
    for (int i = 0; i < 100; ++i)
        frame();
    scheduler->unscheduleScriptEntry(entry);
    for (int i = 0; i < 64; ++i)
        frame();

    const std::string error = "[string \"game/world.lua\"]:3: attempt to index local 'state' (a nil value)";
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines[0].rfind("LuaStack: script error: " + error + "\n\tstack traceback:\n\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("[string \"game/world.lua\"]:3: in function <[string \"game/world.lua\"]:1>"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "LuaStack: script error repeated 63 more times in 1.0 s: " + error);
    EXPECT_EQ(lines[2], "LuaStack: script error repeated 36 more times in 1.0 s: " + error);
    EXPECT_EQ(stack->getScriptErrorCount(), 100u);
}

// The same error is the same message from the same function: another
// function, or another message, is written in full; so is the same error
// after a quiet minute, or after more errors than the log follows.
TEST_F(ScriptErrorLogTest, TheSameErrorIsTheSameMessageFromTheSameFunction)
{
    runFile("game/hud.lua", "message = 'first'\n"
                            "function a() error(message, 0) end\n"
                            "function b() error(message, 0) end\n"
                            "others = {}\n"
                            "for i = 1, 64 do others[i] = function() error(message, 0) end end\n");
    const int a = handlerOf("a");
    const int b = handlerOf("b");
    std::vector<int> others;
    for (int i = 1; i <= 64; ++i) {
        run("other = others[" + std::to_string(i) + "]");
        others.push_back(handlerOf("other"));
    }
    const struct {
        const char* what;
        const int& handler;
        const char* message;
        double secondsBefore;
        bool inFull;
    } steps[] = {
        {"a first error", a, "first", 0, true},         {"the same again", a, "first", 0.1, false},
        {"another function", b, "first", 0.1, true},    {"another message", a, "second", 0.1, true},
        {"within the minute", a, "first", 59.0, false}, {"after a quiet minute", a, "first", 61.0, true},
    };
    for (const auto& step : steps) {
        s_now += step.secondsBefore;
        run(std::string("message = '") + step.message + "'");
        lines.clear();
        engine->executeSchedule(step.handler, 0.0f);
        EXPECT_EQ(writtenInFull(step.message), step.inFull) << step.what;
    }

    // After 64 other errors since, the log no longer follows a's.
    run("message = 'first'");
    for (int other : others) {
        s_now += 0.001;
        engine->executeSchedule(other, 0.0f);
    }
    lines.clear();
    engine->executeSchedule(a, 0.0f);
    EXPECT_TRUE(writtenInFull("first"));
    EXPECT_EQ(stack->getScriptErrorCount(), 6u + 64u + 1u);
}

} // namespace

} // namespace e2d::test
