// The script module "sp": skeleton animations created, driven and heard from
// scripts, on a director drawing into the headless GL context.

#include "2d/sprites/SpriteFixture.h"

#include "base/Log.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/spine/LuaSkeletonAnimation.h"
#include "scripting/lua-bindings/spine/LuaSpineManual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "support/LogCapture.h"
#include "tolua++.h"

namespace e2d::test {
namespace {

// Runs Lua chunks against the "sp" module and checks the outcome from both sides. SetUp writes a
// small atlas and skeleton, makes the Lua engine current and registers the module. A test then
// calls run with a script that leaves its results in globals; global reads those back as text,
// while node and handler look at the native object and its registered handlers. Created nodes are
// held only by the frame's pool, so a pointer from node is good until that pool is cleared, which
// TearDown does last.
class SpineScriptTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // With the base fixture skipped or failed, engine and L stay null. TearDown still runs in
        // that case, and it uses neither of them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // "atlas.png" is 16 x 16: red top-left, green top-right.
        tree.write("hero.atlas", "atlas.png\nsize: 16,16\nfilter: Nearest,Nearest\nrepeat: none\n"
                                 "red\n  xy: 0, 0\n  size: 8, 8\ngreen\n  xy: 8, 0\n  size: 8, 8\n");
        // "loop" lasts 2 s with the event "hey" at 1 s; "short" half a second.
        tree.write("hero.json", R"({
            "bones": [{"name": "root"}],
            "slots": [{"name": "body", "bone": "root", "attachment": "red"}],
            "skins": {"default": {"body": {"red": {"width": 8, "height": 8}}}},
            "events": {"hey": {"int": 7, "float": 0.5, "string": "yo"}},
            "animations": {
              "loop": {"events": [{"time": 1, "name": "hey"}],
                       "bones": {"root": {"translate": [{"time": 0}, {"time": 2}]}}},
              "short": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 0.5, "angle": 30}]}}}
            }})");
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        // The engine's own state, so the scripts run here and the handlers they register share one
        // set of globals.
        L = engine->getLuaStack()->getLuaState();
        register_spine_module(L);
    }

    void TearDown() override
    {
        SpriteFixture::TearDown();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        // Nodes made by a script wait in this pool; clearing it keeps them from living on into the
        // next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs a chunk; "" or its error.
    std::string run(const std::string& code)
    {
        // The old top is restored at the end, so an error message left by a failed load or call
        // does not pile up on the stack.
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_settop(L, top);
        return error;
    }

    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        // Booleans are asked for first because lua_isstring is false for them. It is true for
        // numbers, so a global holding 0 reads as "0". Nil, tables and functions all give "", so
        // an unset global looks like an empty string.
        const std::string value = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                                  : lua_isstring(L, -1) ? lua_tostring(L, -1)
                                                        : "";
        lua_pop(L, 1);
        return value;
    }

    // The native node held by the script global.
    spine::SkeletonAnimation* node(const char* name = "node")
    {
        lua_getglobal(L, name);
        // The binding returns an untyped pointer. It is taken as a Ref first, so that the step
        // down to the skeleton class can adjust the address. Nothing checks the type: the global
        // must hold a skeleton animation.
        auto* object = static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        return object;
    }

    // Always asks about the global "node"; 0 means no handler. The event types 0, 3, 4 and 5 that
    // scripts pass are stored under 64, 67, 68 and 69.
    int handler(int type) { return ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(node()), type); }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(SpineScriptTest, CreateTakesTwoOrThreeArguments)
{
    // An atlas that does not exist makes create return nil without raising an error, which is why
    // the whole chunk can be expected to give "".
    ASSERT_EQ(run("node = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')\n"
                  "kind = tolua.type(node)\n"
                  "bigger = sp.SkeletonAnimation:create('hero.json', 'hero.atlas', 2)\n"
                  "missing = sp.SkeletonAnimation:create('hero.json', 'nothing.atlas') == nil and 'nil' or 'object'"),
              "");
    EXPECT_EQ(global("kind"), "sp.SkeletonAnimation");
    EXPECT_EQ(global("missing"), "nil");
    ASSERT_NE(node(), nullptr);
    EXPECT_NE(node()->findAnimation("loop"), nullptr);
    // The script gets the subclass made for Lua, not a plain SkeletonAnimation.
    EXPECT_NE(dynamic_cast<LuaSkeletonAnimation*>(node()), nullptr);
    // A single argument raises an error. Only part of the message is compared, so text around it
    // may vary.
    const std::string error = run("sp.SkeletonAnimation:create('hero.json')");
    EXPECT_NE(error.find("'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was "
                         "expecting 2"),
              std::string::npos)
        << error;
}

// create reads its file as JSON: given a binary skeleton it refuses it,
// naming the function that reads that form.
TEST_F(SpineScriptTest, CreateGivenABinaryFileNamesTheBinaryReader)
{
    // A binary skeleton of one bone: the header (no hash, version 3.8.99,
    // no size, no extras), no strings, the bone "root" (scale 1), then empty
    // lists of slots, constraints, skins, events and animations.
    const std::string one("\x3f\x80\x00\x00", 4), zero(4, '\0');
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
    // and the "3" of the version would become part of it. The runs of zeros are built with
    // explicit lengths, since a plain literal would stop at the first zero byte.
    const std::string bytes = std::string("\x01\x07"
                                          "3.8.99") +
                              zero + zero + zero + zero + std::string(2, '\0') + "\x01\x05root" + zero + zero + zero +
                              one + one + zero + zero + zero + std::string(10, '\0');
    tree.write("hero.skel", bytes);
    LogCapture logCapture;
    // Both calls get the same bytes. That the second one succeeds shows the first was refused for
    // the form of the file and not for a damaged skeleton.
    const std::string error =
        run("refused = sp.SkeletonAnimation:create('hero.skel', 'hero.atlas') == nil\n"
            "read = sp.SkeletonAnimation:createWithBinaryFile('hero.skel', 'hero.atlas', 1) ~= nil");
    logCapture.stop();
    const std::vector<std::string> logged = logCapture.lines();
    ASSERT_EQ(error, "");
    EXPECT_EQ(global("refused"), "true");
    EXPECT_EQ(global("read"), "true");
    // Guards the calls of front() below. The refused create runs first, so its message is expected
    // as the first captured line.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("malformed JSON at byte 0"), std::string::npos) << logged.front();
    EXPECT_NE(logged.front().find("binary form, which createWithBinaryFile reads"), std::string::npos)
        << logged.front();
}

TEST_F(SpineScriptTest, HandlersReceiveOneTablePerEvent)
{
    // Three handlers append to one list, so its order is the order in which the events were heard.
    // Each table is kept and read only after the call that delivered it, so it must stay valid
    // beyond the handler.
    ASSERT_EQ(run(R"(
        node = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')
        heard = {}
        node:registerSpineEventHandler(function(e) heard[#heard + 1] = e end, 5)
        node:registerSpineEventHandler(function(e) heard[#heard + 1] = e end, 3)
        node:registerSpineEventHandler(function(e) heard[#heard + 1] = e end, 4)
        same = node:setAnimation(0, 'loop', true) == node
        node:update(5)
        first = heard[1]
        result = string.format('%s %d %s %d %s %d %g %s', first.type, first.trackIndex, first.animation,
                               first.loopCount, first.eventData.name, first.eventData.intValue,
                               first.eventData.floatValue, first.eventData.stringValue)
        node:update(1)
        kinds = ''
        for _, e in ipairs(heard) do kinds = kinds .. e.type .. ',' end
        node:setAnimation(0, 'short', false)
        node:update(0.1)
        node:update(0.1)
        after = ''
        for i = 3, #heard do after = after .. heard[i].type .. ':' .. heard[i].animation .. ',' end
        noData = heard[#heard].eventData == nil
    )"),
              "");
    // 5 s of a 2 s loop: two whole loops; the event at 1 s of the third.
    // The loop completes with the next update that wraps round; the replaced
    // loop is disposed once its (instant) mix out is over.
    EXPECT_EQ(global("result"), "event 0 loop 2 hey 7 0.5 yo");
    // The event mark is passed at 1, 3 and 5 s, yet the single update of 5 s delivers one table.
    // The next second brings the track to 6 s, where the third pass wraps round and completes.
    EXPECT_EQ(global("kinds"), "event,complete,");
    // The script collects from entry 3 on, because the first two are the event and the complete
    // checked above.
    EXPECT_EQ(global("after"), "dispose:loop,");
    EXPECT_EQ(global("same"), "true");
    // The last table heard is the dispose one; eventData is filled for events of the skeleton, not
    // for changes in the animation's life.
    EXPECT_EQ(global("noData"), "true");
    EXPECT_NE(handler(69), 0);
    EXPECT_NE(handler(68), 0); // complete
    EXPECT_NE(handler(67), 0); // dispose
    // No handler was registered for type 0, so its place stays empty although animations were
    // started.
    EXPECT_EQ(handler(64), 0);
}

TEST_F(SpineScriptTest, RegisteringReplacesAndUnregisteringSilences)
{
    // The start event is sent from within setAnimation, so the log is filled without an update.
    // Registering a second function for type 0 replaces the first, which is then never called.
    ASSERT_EQ(run(R"(
        node = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')
        log = ''
        node:registerSpineEventHandler(function(e) log = log .. 'first,' end, 0)
        node:registerSpineEventHandler(function(e) log = log .. 'second,' end, 0)
        node:registerSpineEventHandler(function(e) log = log .. 'ninth,' end, 9)
        node:setAnimation(0, 'short', false)
    )"),
              "");
    EXPECT_EQ(global("log"), "second,");
    const int start = handler(64);
    EXPECT_NE(start, 0);
    // Reads the whole list kept for the node, so a handler stored under an unexpected type would
    // show up in the count as well.
    const auto* pairs = ScriptHandlerMgr::getInstance()->handlersOf(static_cast<Ref*>(node()));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs->size(), 1u); // type 9 registered nothing

    // Event type 8 (like 0) names the start handler.
    ASSERT_EQ(run("node:unregisterSpineEventHandler(8)\nnode:setAnimation(0, 'loop', false)"), "");
    EXPECT_EQ(handler(64), 0);
    EXPECT_EQ(global("log"), "second,");
    // Registers anew and removes by type 0 this time, before an animation starts, so "third," must
    // not appear.
    ASSERT_EQ(run("node:registerSpineEventHandler(function(e) log = log .. 'third,' end, 0)\n"
                  "node:unregisterSpineEventHandler(0)\nnode:setAnimation(0, 'short', false)"),
              "");
    EXPECT_EQ(global("log"), "second,");

    EXPECT_NE(run("node:registerSpineEventHandler('not a function', 0)").find("registerSpineEventHandler"),
              std::string::npos);
    // Left without its argument, the call raises an error whose text uses the name
    // unregisterScriptHandler, so that is the name searched for.
    EXPECT_NE(run("node:unregisterSpineEventHandler()").find("unregisterScriptHandler"), std::string::npos);
}

TEST_F(SpineScriptTest, AnimationsAndBlendFunctionsFromScripts)
{
    // select('#', ...) counts returned values, which tells a call that returns nothing from one
    // that returns nil. The blend function is set once as two numbers and once as a table, and
    // read back after each.
    ASSERT_EQ(run(R"(
        node = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')
        same = node:setAnimation(0, 'short', false) == node and node:addAnimation(0, 'loop', true) == node
        node:addAnimation(0, 'short', false, 1.5)
        node:setBlendFunc(1, 771)
        local b = node:getBlendFunc()
        pair = b.src .. ',' .. b.dst
        node:setBlendFunc({src = 770, dst = 1})
        b = node:getBlendFunc()
        table = b.src .. ',' .. b.dst
        wrongKind = select('#', node:setAnimation('zero', 'short', false))
        -- Called on another class's object, each does nothing.
        local other = cc.Sprite:create()
        b = other:getBlendFunc()
        ownBlend = b.src .. ',' .. b.dst
        local SA = sp.SkeletonAnimation
        foreign = select('#', SA.setAnimation(other, 0, 'short', false)) ..
                  select('#', SA.addAnimation(other, 0, 'short', false, 1)) ..
                  select('#', SA.setBlendFunc(other, 770, 1))
        b = other:getBlendFunc()
        foreignBlend = b.src .. ',' .. b.dst
    )"),
              "");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("pair"), "1,771");
    EXPECT_EQ(global("table"), "770,1");
    EXPECT_EQ(global("wrongKind"), "0");
    // Three counts joined as text, one per method called on the sprite: each returned nothing.
    EXPECT_EQ(global("foreign"), "000");
    // Compared with the value read before the foreign calls, so the test does not depend on what a
    // sprite starts with.
    EXPECT_EQ(global("foreignBlend"), global("ownBlend"));
    // Track 0 should hold 'short', then 'loop', then 'short' again. The third entry is the one
    // added with a delay of 1.5 s, and nothing may follow it. The assertions on the way keep a
    // shorter queue from being followed through a null pointer.
    spine::spTrackEntry* current = node()->getState()->getCurrent(0);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current->next, nullptr);
    ASSERT_NE(current->next->next, nullptr);
    EXPECT_FLOAT_EQ(current->next->next->delay, 1.5f);
    EXPECT_EQ(current->next->next->next, nullptr);

    // The node itself is not counted: 0 and 'short' make two arguments, and the addAnimation call
    // below passes one.
    const std::string error = run("node:setAnimation(0, 'short')");
    EXPECT_NE(error.find("setAnimation has wrong number of arguments: 2, was expecting 3 \n"), std::string::npos)
        << error;
    EXPECT_NE(run("node:addAnimation(0)").find("addAnimation has wrong number of arguments: 1, was expecting 3"),
              std::string::npos);
}

TEST_F(SpineScriptTest, ADestroyedNodeTakesItsHandlersWithIt)
{
    ASSERT_EQ(run("node = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')\n"
                  "node:registerSpineEventHandler(function(e) end, 2)"),
              "");
    // Kept as a key for the handler manager. Once the pool is cleared it points to a destroyed
    // node and may only be compared, not followed; node() must not be used then either.
    Ref* ref = node();
    ASSERT_NE(ref, nullptr);
    // Shows that the entry exists beforehand, so its absence at the end can only come from the
    // node's destruction.
    EXPECT_TRUE(ScriptHandlerMgr::getInstance()->hasEntry(ref));
    // Nothing but the frame's pool holds the node.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(ScriptHandlerMgr::getInstance()->hasEntry(ref));
}

} // namespace
} // namespace e2d::test
