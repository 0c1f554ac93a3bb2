/*
 * Starts the game shell for one test inside a temporary tree and resets the process-wide services
 * afterwards. SetUp points them at the tree and installs the recorders, launch writes main.lua and
 * starts the controller, and the remaining methods drive frames or talk to the running Lua state.
 * A script's ShellProbe.note travels over the bridge to the handler registered in SetUp, which
 * appends to the same list as the recorders. A launch has to come before run, which needs a live
 * engine.
 */
#include "ShellFixture.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "platform/CrashReporter.h"
#include "platform/DeviceStatus.h"
#include "platform/FileUtils.h"
#include "platform/FrameDriver.h"
#include "platform/NetworkReachability.h"
#include "platform/PlatformClassRegistry.h"
#include "platform/UserDefault.h"
#include "platform/linux/FileUtilsLinux.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "support/GLTestContext.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <cstdlib>

namespace e2d::test {

const char* const kShellScriptPrelude = R"(
events = {}
function listener(event) events[#events + 1] = event end
ShellProbe = {}
function ShellProbe.note(text)
    LuaObjcBridge.callStaticMethod("ShellProbe", "note", { text = text })
end
function ShellProbe.call(method, arguments)
    return LuaObjcBridge.callStaticMethod("LuaObjectCBridge", method, arguments)
end
)";

void ShellFixture::SetUp()
{
    tree.makeDir("res");
    tree.makeDir("writable");
    tree.makeDir("power_supply");
    ::setenv("E2D_WRITABLE_PATH", tree.path("writable").c_str(), 1);
    FileUtilsLinux::setResourceRoot(tree.path("res"));
    // Dropping the old singletons here makes the next use build new ones against the temporary
    // paths set above.
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    DeviceStatus::destroyInstance();
    DeviceStatus::getInstance()->setPowerSupplyDirectory(tree.path("power_supply"));
    ChannelService::install(&channel);
    CrashReporter::install(&reporter);
    // The handler captures this fixture, so TearDown has to remove the class before the fixture
    // dies. A note without a text is recorded as "?".
    PlatformClassRegistry::getInstance()->registerMethod("ShellProbe", "note:", "", [this](const ValueMap* arguments) {
        auto it = arguments->find("text");
        order.push_back(it == arguments->end() ? std::string("?") : it->second.asString());
        return Value();
    });
    logCapture.emplace();
}

void ShellFixture::TearDown()
{
    controller.reset();
    app.reset();
    logCapture.reset();
    PlatformClassRegistry::getInstance()->removeClass("ShellProbe");
    ChannelService::install(nullptr);
    CrashReporter::install(nullptr);
    DeviceStatus::destroyInstance();
    NetworkReachability::setSystemRoots("", "");
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    FileUtilsLinux::setResourceRoot("res/");
    ::unsetenv("E2D_WRITABLE_PATH");
    // Releases what the test left autoreleased, so nothing is carried over into the next test.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

bool ShellFixture::launch(const std::string& mainBody)
{
    tree.write("res/main.lua", std::string(kShellScriptPrelude) + mainBody);
    return launchAsIs();
}

bool ShellFixture::launchAsIs()
{
    // Without a GL context nothing has been created yet, so TearDown only resets empty pointers.
    if (!GLTestContext::get())
        return false;
    app = std::make_unique<AppDelegate>();
    app->setAudioLifecycle(&audio);
    controller = std::make_unique<AppController>();
    LaunchOptions options;
    options.width = 64;
    options.height = 48;
    std::string error;
    launched = controller->didFinishLaunching(options, &error);
    EXPECT_TRUE(launched) << error;
    return launched;
}

long ShellFixture::runFrames(long n)
{
    return FrameDriver::getInstance()->run(n);
}

bool ShellFixture::frameLoopRunning() const
{
    return FrameDriver::getInstance()->isRunning();
}

void ShellFixture::run(const std::string& code)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    ASSERT_NE(engine, nullptr);
    lua_State* L = engine->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    ASSERT_EQ(luaL_loadstring(L, code.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    lua_settop(L, top);
}

std::string ShellFixture::eval(const std::string& expression)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine)
        return std::string();
    lua_State* L = engine->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    // Wrapping in tostring makes a nil result come back as "nil", while a chunk that does not
    // compile or run gives "". For example, "#events" becomes "return tostring(#events)".
    const std::string code = "return tostring(" + expression + ")";
    std::string out;
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0 && lua_isstring(L, -1))
        out = lua_tostring(L, -1);
    // Drops the result or the error message on every path, so repeated calls do not grow the Lua
    // stack.
    lua_settop(L, top);
    return out;
}

bool ShellFixture::logged(const std::string& text) const
{
    return logCapture->contains(text);
}

} // namespace e2d::test
