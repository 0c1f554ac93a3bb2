// Runs the Lua files beside this driver (lua/*.lua) through LuaEngine, one
// test per file, on a director drawing into the headless GL context. Each
// file returns a list of cases {name, function}; they run in order on one
// script state, and every failing case is reported with its traceback.
//
// The files see the engine's script API as a game script does, plus a small
// table "test": frames(n) runs n frames, pixel(x, y) reads back r, g, b, a
// (y from the top), clearPool() releases the frame's autoreleased objects,
// and eq / near / fails / isColor check results. Input reaches the engine as
// from the platform: touch(phase, id, x, y) with phase "began", "moved",
// "ended" or "cancelled" and view coordinates (y from the top),
// key(code, pressed), mouse(kind, x, y) with kind 1 down, 2 up, 3 move,
// 4 scroll, accelerate(x, y, z, timestamp) and custom(name).
// console(port, line) sends one line to the debug console listening on the
// port and returns what came back (after the prompt) within 60 frames.
// uiFile(name) reads an older UI file (the root widget or nil) and
// armatureManager() gives the armature data manager.
// ScriptNetworkHarness.h lists the loopback servers and helpers it adds,
// ScriptWindowHarness.h the window whose input comes from a window library.

#include "2d/sprites/SpriteFixture.h"
#include "ScriptNetworkHarness.h"
#include "ScriptWindowHarness.h"

#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "base/events/Acceleration.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventMouse.h"
#include "base/events/IMEDispatcher.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "fixtures/ArmatureFixtures.h"
#include "fixtures/OlderUiFixtures.h"
#include "fixtures/StudioFixtures.h"
#include "fixtures/VideoFixtures.h"
#include "scripting/lua-bindings/audio/LuaSimpleAudioEngine.h"
#include "scripting/lua-bindings/extensions/LuaExtensionManual.h"
#include "scripting/lua-bindings/network/LuaNetworkModule.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/studio/LuaStudioManual.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/ui/LuaUIManual.h"
#include "ui/core/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

namespace {

const char* const kHarness = R"(
local harness = ...
test = harness
local function show(v)
  if type(v) == 'string' then return string.format('%q', v) end
  return tostring(v)
end
function test.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format('%s: expected %s, got %s', what or 'value', show(expected), show(actual)), 2)
  end
end
function test.near(actual, expected, tolerance, what)
  if type(actual) ~= 'number' or math.abs(actual - expected) > tolerance then
    error(string.format('%s: expected %s (+-%s), got %s', what or 'value', show(expected), show(tolerance), show(actual)), 2)
  end
end
-- The error a call raises; fails when it raises none.
function test.fails(f, ...)
  local ok, message = pcall(f, ...)
  if ok then error('expected an error, the call succeeded', 2) end
  return message
end
-- Whether the pixel is the colour (8 levels per channel of tolerance).
function test.isColor(x, y, r, g, b, what)
  local pr, pg, pb = test.pixel(x, y)
  if math.abs(pr - r) > 8 or math.abs(pg - g) > 8 or math.abs(pb - b) > 8 then
    error(string.format('%s: pixel (%d, %d) is (%d, %d, %d), expected (%d, %d, %d)',
                        what or 'colour', x, y, pr, pg, pb, r, g, b), 2)
  end
end
)";

class ScriptApiTest : public SpriteFixture, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        // Sounds play on OpenAL's silent output.
        setenv("ALSOFT_DRIVERS", "null", 1);
        SpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        s_current = this;
        writeFixtures();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        register_audioengine_manual(L);
        register_ui_module(L);
        register_extension_module(L);
        register_studio_module(L);
        register_simplesound_module(L);
        register_network_module(L);
        installHarness();
        network = std::make_unique<ScriptNetworkHarness>(tree);
        network->install(L);
        window = std::make_unique<ScriptWindowHarness>();
        window->install(L);
    }

    void TearDown() override
    {
        network.reset();
        window.reset();
        GLView::resetTouches();
        CSLoader::destroyInstance();
        ::studio::GUIReader::destroyInstance();
        SpriteFixture::TearDown();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        PoolManager::getInstance()->getCurrentPool()->clear();
        s_current = nullptr;
    }

    // "atlas.png" (from SpriteFixture) as the sheet "sheet.plist" of four
    // 8 x 8 frames, and two single-colour images.
    void writeFixtures()
    {
        const auto frame = [](const char* name, int x, int y) {
            return dict(name, real("x", x) + real("y", y) + real("width", 8) + real("height", 8) + real("offsetX", 0) +
                                  real("offsetY", 0) + integer("originalWidth", 8) + integer("originalHeight", 8));
        };
        writePlist("sheet.plist", dict("frames", frame("red", 0, 0) + frame("green", 8, 0) + frame("blue", 0, 8) +
                                                     frame("white", 8, 8)) +
                                      metadata(0));
        writeImage("yellow.png", solid(16, 16, 255, 255, 0));
        writeImage("magenta.png", solid(16, 16, 255, 0, 255));
        // "clip.mp4": two seconds, red then blue, with a tone (encoded once).
        static std::string clipProblem;
        static const std::string clip = test::video::clipBytes(test::video::ClipSpec(), &clipProblem);
        ASSERT_FALSE(clip.empty()) << "the test clip cannot be encoded: " << clipProblem;
        tree.write("clip.mp4", clip);
        // "layout.csb": a root with one sprite (action tag 3) that moves from
        // x 0 to x 20 over frames 0 .. 10.
        test::studio::NodeSpec sprite;
        sprite.className = "Sprite";
        sprite.name = "hero";
        sprite.spritePath = "yellow.png";
        sprite.actionTag = 3;
        test::studio::LayoutSpec layout;
        layout.root->name = "root";
        layout.root->children = {sprite};
        layout.duration = 10;
        layout.timelines = {{"Position", 3, {test::studio::key(0), test::studio::key(10, 20, 0)}}};
        layout.animations = {{"walk", 0, 10}};
        tree.write("layout.csb", test::studio::buildCsb(layout));

        // Older UI files with widgets of script-defined classes: "gauge"
        // (class "ScriptGauge", custom properties {"power":7}), and a panel
        // of two classes whose readers lack a usable function.
        test::studio::UiFile custom;
        custom.tree = test::studio::UiWidget{
            "Panel",
            R"({"name":"root"})",
            {{"ScriptGauge", R"({"name":"gauge","tag":9,"customProperty":"{\"power\":7}"})", {}}}};
        tree.write("ui/custom.json", test::studio::buildUiJson(custom));
        test::studio::UiFile plain;
        plain.tree = test::studio::UiWidget{"Panel",
                                            R"({"name":"root"})",
                                            {{"ScriptNothing", R"({"name":"nothing"})", {}},
                                             {"ScriptPlain", R"({"name":"plain","customProperty":"{}"})", {}}}};
        tree.write("ui/plain.json", test::studio::buildUiJson(plain));
        // Custom properties nested 90,000 levels deep.
        test::studio::UiFile deep;
        deep.tree = test::studio::UiWidget{
            "Panel",
            R"({"name":"root"})",
            {{"ScriptDeep",
              R"({"name":"deep","customProperty":")" + std::string(90000, '[') + std::string(90000, ']') + R"("})",
              {}}}};
        tree.write("ui/custom_deep.json", test::studio::buildUiJson(deep));
        tree.write("hero.json", test::armature::armatureJson(test::armature::sampleArmature(), 1.1f));
    }

    static fixtures::Pixels solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        for (int i = 0; i < w * h; ++i)
            p.data.insert(p.data.end(), {r, g, b, 255});
        return p;
    }

    void installHarness()
    {
        lua_newtable(L);
        const luaL_Reg functions[] = {
            {"frames", frames},   {"pixel", pixelAt}, {"clearPool", clearPool},   {"touch", touch},
            {"key", key},         {"mouse", mouse},   {"accelerate", accelerate}, {"custom", custom},
            {"console", console}, {"type", typeText}, {"uiFile", uiFile},         {"armatureManager", armatureManager},
            {nullptr, nullptr}};
        for (const luaL_Reg* f = functions; f->name; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        ASSERT_EQ(luaL_loadstring(L, kHarness), 0) << lua_tostring(L, -1);
        lua_insert(L, -2);
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    }

    static int frames(lua_State* L)
    {
        const long n = static_cast<long>(luaL_checkinteger(L, 1));
        lua_pushinteger(L, static_cast<lua_Integer>(s_current->runFrames(n)));
        return 1;
    }

    static int pixelAt(lua_State* L)
    {
        const std::uint32_t c =
            s_current->pixel(static_cast<int>(luaL_checkinteger(L, 1)), static_cast<int>(luaL_checkinteger(L, 2)));
        for (int shift = 24; shift >= 0; shift -= 8)
            lua_pushinteger(L, (c >> shift) & 0xFF);
        return 4;
    }

    static int clearPool(lua_State*)
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        return 0;
    }

    static int touch(lua_State* L)
    {
        const std::string phase = luaL_checkstring(L, 1);
        intptr_t id = static_cast<intptr_t>(luaL_checkinteger(L, 2));
        float x = static_cast<float>(luaL_checknumber(L, 3));
        float y = static_cast<float>(luaL_checknumber(L, 4));
        GLView* view = Director::getInstance()->getOpenGLView();
        if (phase == "began")
            view->dispatchTouchesBegan(1, &id, &x, &y);
        else if (phase == "moved")
            view->dispatchTouchesMoved(1, &id, &x, &y);
        else if (phase == "ended")
            view->dispatchTouchesEnded(1, &id, &x, &y);
        else
            view->dispatchTouchesCancelled(1, &id, &x, &y);
        return 0;
    }

    // Text typed into whatever text control holds the keyboard.
    static int typeText(lua_State* L)
    {
        std::size_t length = 0;
        const char* text = luaL_checklstring(L, 1, &length);
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
        return 0;
    }

    static int key(lua_State* L)
    {
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(luaL_checkinteger(L, 1)), lua_toboolean(L, 2) != 0);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        return 0;
    }

    static int mouse(lua_State* L)
    {
        EventMouse event(static_cast<EventMouse::MouseEventType>(luaL_checkinteger(L, 1)));
        event.setCursorPosition(static_cast<float>(luaL_optnumber(L, 2, 0)),
                                static_cast<float>(luaL_optnumber(L, 3, 0)));
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        return 0;
    }

    static int accelerate(lua_State* L)
    {
        Acceleration acceleration;
        acceleration.x = luaL_checknumber(L, 1);
        acceleration.y = luaL_checknumber(L, 2);
        acceleration.z = luaL_checknumber(L, 3);
        acceleration.timestamp = luaL_optnumber(L, 4, 0);
        EventAcceleration event(acceleration);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        return 0;
    }

    static int uiFile(lua_State* L)
    {
        ui::Widget* widget = ::studio::GUIReader::getInstance()->widgetFromJsonFile(luaL_checkstring(L, 1));
        s_current->engine->getLuaStack()->pushObject(widget, "ccui.Widget");
        return 1;
    }

    static int armatureManager(lua_State*)
    {
        s_current->engine->getLuaStack()->pushObject(::studio::ArmatureDataManager::getInstance(),
                                                     "ccs.ArmatureDataManager");
        return 1;
    }

    static int custom(lua_State* L)
    {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(luaL_checkstring(L, 1));
        return 0;
    }

    // Reads what is waiting on the socket, waiting at most the timeout.
    static std::string receive(int fd, int timeoutMs)
    {
        std::string text;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) > 0) {
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            timeoutMs = 0;
        }
        return text;
    }

    static int console(lua_State* L)
    {
        const int port = static_cast<int>(luaL_checkinteger(L, 1));
        const std::string line = std::string(luaL_checkstring(L, 2)) + "\n";
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string reply;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            receive(fd, 2000); // the prompt
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
            for (int frame = 0; frame < 60 && reply.find('\n') == std::string::npos; ++frame) {
                s_current->runFrames(1);
                reply += receive(fd, 20);
            }
        }
        if (fd >= 0)
            ::close(fd);
        lua_pushlstring(L, reply.data(), reply.size());
        return 1;
    }

    // Runs every case of the file; a failing case does not stop the others.
    void runFile(const std::string& path)
    {
        const std::string source = TempTree::read(path);
        ASSERT_FALSE(source.empty()) << path;
        lua_getglobal(L, "debug");
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
        const int traceback = lua_gettop(L);
        const std::string chunk = "@" + path.substr(path.find_last_of('/') + 1);
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), chunk.c_str()), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, traceback), 0) << lua_tostring(L, -1);
        ASSERT_TRUE(lua_istable(L, -1)) << path << " must return a list of {name, function} cases";
        const int cases = lua_gettop(L);
        const int count = static_cast<int>(lua_objlen(L, cases));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, cases, i);
            lua_rawgeti(L, -1, 1);
            const std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "case " + std::to_string(i);
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 2);
            if (lua_pcall(L, 0, 0, traceback) != 0) {
                ADD_FAILURE() << name << ": " << lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_settop(L, traceback - 1);
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<ScriptNetworkHarness> network;
    std::unique_ptr<ScriptWindowHarness> window;
    static ScriptApiTest* s_current;
};

ScriptApiTest* ScriptApiTest::s_current = nullptr;

std::vector<std::string> luaFiles()
{
    const std::string dir = std::string(E2D_TEST_SOURCE_DIR) + "/scripting/script-api/lua";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(ScriptApiTest, Runs)
{
    runFile(std::string(E2D_TEST_SOURCE_DIR) + "/scripting/script-api/lua/" + GetParam());
    if (!window->missing().empty())
        E2D_MISSING_DEPENDENCY(window->missing());
}

INSTANTIATE_TEST_SUITE_P(LuaFiles, ScriptApiTest, testing::ValuesIn(luaFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace

} // namespace e2d::test
