// The network and sound module entries on a fresh engine state: what they
// register, and that a state whose "_G" is not a table gets nothing.

#include "scripting/lua-bindings/LuaTestHost.h"

#include "scripting/lua-bindings/audio/LuaSimpleAudioEngine.h"
#include "scripting/lua-bindings/network/LuaNetworkModule.h"

#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

namespace e2d::test {
namespace {

using LuaNetworkModuleTest = LuaTestHost;

// The 1 that both entries return is a status and not a count of pushed values, since the height
// check would fail if either one left something on the stack.
void registerBoth(lua_State* L)
{
    const int top = lua_gettop(L);
    EXPECT_EQ(register_simplesound_module(L), 1);
    EXPECT_EQ(register_network_module(L), 1);
    EXPECT_EQ(lua_gettop(L), top) << "stack left as it was";
}

TEST_F(LuaNetworkModuleTest, RegistersTheClassesAndSocketPreloads)
{
    registerBoth(L);
    EXPECT_EQ(eval("type(package.preload['socket.core'])"), "function");
    EXPECT_EQ(eval("type(package.preload['socket'])"), "function");
    EXPECT_EQ(eval("package.loaded['socket']"), "nil") << "nothing loads before require";
    EXPECT_EQ(eval("type(cc.WebSocket.create)"), "function");
    EXPECT_EQ(eval("type(cc.WebSocket.registerScriptHandler)"), "function");
    EXPECT_EQ(eval("type(cc.XMLHttpRequest.new)"), "function");
    EXPECT_EQ(eval("type(cc.SimpleAudioEngine.playEffect)"), "function");
    // require runs the preload function and stores its result. The comparison relies on the left
    // side running first, so that the module is already in package.loaded when the right side
    // reads it.
    EXPECT_EQ(eval("require('socket') == package.loaded['socket']"), "true");
}

TEST_F(LuaNetworkModuleTest, GlobalsThatAreNoTableRegisterNothing)
{
    // The classes are cleared first, so a nil at the end shows that these registrations added
    // nothing.
    run("saved = _G; cc.WebSocket = nil; cc.XMLHttpRequest = nil; cc.SimpleAudioEngine = nil");
    // This replaces only the field named "_G". Scripts keep running on the same globals table,
    // which is why `saved` can still be found when it is put back.
    run("_G = 1");
    registerBoth(L);
    run("_G = saved");
    EXPECT_EQ(eval("package.preload['socket']"), "nil");
    EXPECT_EQ(eval("cc.WebSocket"), "nil");
    EXPECT_EQ(eval("cc.XMLHttpRequest"), "nil");
    EXPECT_EQ(eval("cc.SimpleAudioEngine"), "nil");
}

} // namespace
} // namespace e2d::test
