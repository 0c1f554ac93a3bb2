/*
 * Checks how native objects and their Lua values stay paired: which type name a value carries, how
 * long it and its fields last, and what is cleared when the object dies. Tests push through the
 * stack or the tolua functions, park the value in a global and read it back with small Lua
 * expressions. The expression results come back as text, so they are compared with strings such as
 * "true" and "nil". Releasing the object is what sets off the script-side removal, so ids needed
 * afterwards are read first. Later tests cover function handler ids, the tolua table's own
 * functions and the list of engine types.
 */
#include "LuaTestHost.h"

#include "base/Log.h"
#include "scripting/lua-bindings/registries/LuaCoreTypes.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "support/LogCapture.h"
#include "tolua++.h"

#include <set>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

using ObjectTrackingTest = LuaTestHost;

// Leaves the pushed value in the global "obj".
void pushAsGlobal(LuaStack* stack, lua_State* L, Ref* object, const char* type, const char* global = "obj")
{
    stack->pushObject(object, type);
    // Setting the global pops the value, so repeated calls leave nothing behind on the Lua stack.
    lua_setglobal(L, global);
}

TEST_F(ObjectTrackingTest, OneUserValuePerObjectUpgradedToTheMoreSpecificType)
{
    ScriptTestObject* object = ScriptTestObject::make();
    pushAsGlobal(stack, L, object, "cc.Node", "first");
    // The script id is the object's own id, which is why the registry tables can be looked up by
    // it.
    EXPECT_EQ(object->getScriptId(), static_cast<std::int32_t>(object->getObjectId()));
    pushAsGlobal(stack, L, object, "cc.Sprite", "second");
    EXPECT_EQ(eval("rawequal(first, second)"), "true");
    // Read through "first", although "second" was pushed as the sprite: both globals hold one
    // userdata, so the upgrade shows in references taken earlier.
    EXPECT_EQ(eval("tolua.type(first)"), "cc.Sprite");
    pushAsGlobal(stack, L, object, "cc.Node", "third");
    EXPECT_EQ(eval("tolua.type(third)"), "cc.Sprite") << "a base type never downgrades the value";
    EXPECT_EQ(eval("tolua.iskindof(third, 'cc.Node')"), "true");
    EXPECT_EQ(eval("tolua.iskindof(third, 'cc.Layer')"), "false");
    object->release();
}

TEST_F(ObjectTrackingTest, ARegisteredRunTimeClassWinsOverTheNameGiven)
{
    LuaTypeMaps::add(&typeid(ScriptTestObject), "ScriptTestObject", "cc.Layer");
    ScriptTestObject* object = ScriptTestObject::make();
    pushAsGlobal(stack, L, object, "cc.Ref");
    // The push named cc.Ref, but the entry for the object's C++ class decides, giving cc.Layer.
    EXPECT_EQ(eval("tolua.type(obj)"), "cc.Layer");
    object->release();
    // The map is shared by the whole process; a leftover entry would turn later pushes of this
    // class into cc.Layer.
    LuaTypeMaps::byRuntimeType().erase(typeid(ScriptTestObject).name());
}

TEST_F(ObjectTrackingTest, TheScriptSideIsClearedWhenTheObjectDies)
{
    int deaths = 0;
    ScriptTestObject* object = ScriptTestObject::make(&deaths);
    pushAsGlobal(stack, L, object, "cc.Node");
    // Read while the object is alive, because the release below destroys it.
    const int id = object->getScriptId();
    run("tolua.setpeer(obj, {field = 'kept'})");
    EXPECT_EQ(eval("tolua.isnull(obj)"), "false");
    object->release();
    ASSERT_EQ(deaths, 1);
    EXPECT_EQ(eval("tolua.isnull(obj)"), "true");
    EXPECT_EQ(eval("tolua.getregval('toluafix_refid_ptr_mapping')[" + std::to_string(id) + "]"), "nil");
    EXPECT_EQ(eval("tolua.getregval('toluafix_refid_type_mapping')[" + std::to_string(id) + "]"), "nil");
    EXPECT_EQ(eval("tolua.getpeer(obj)"), "nil") << "per-object fields are dropped";
    EXPECT_EQ(eval("tolua.type(obj)"), "cc.Node") << "the value itself stays usable";
    // The object's death already removed this id, so a second removal finds no entry and gives -2;
    // id 0 is turned down with -1.
    EXPECT_EQ(removeScriptObjectById(L, id), -2);
    EXPECT_EQ(removeScriptObjectById(L, 0), -1);
}

// Scripts reach the type record through tolua.getregval, so what the removal
// reports of it goes through the engine's log, which escapes it.
TEST_F(ObjectTrackingTest, ARemovalWithABrokenTypeRecordIsReportedInTheLog)
{
    LogCapture logCapture;
    ScriptTestObject* object = ScriptTestObject::make();
    pushAsGlobal(stack, L, object, "cc.Node");
    const int id = object->getScriptId();
    // A table in place of the type name makes the record unusable when the release looks it up.
    run("tolua.getregval('toluafix_refid_type_mapping')[" + std::to_string(id) + "] = {}");
    object->release();
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the text after the comma
    // is left open.
    EXPECT_EQ(lines[0].rfind("[LUA ERROR] remove CCObject with NULL type, refid: " + std::to_string(id) + ",", 0), 0u)
        << lines[0];
}

TEST_F(ObjectTrackingTest, TheValueRootKeepsTheSameUserValueAndItsFields)
{
    ScriptTestObject* object = ScriptTestObject::make();
    pushAsGlobal(stack, L, object, "cc.Node");
    // Dropping the global leaves no script reference, so without a root on the native side the
    // collections would free the value and hp with it. The second collection frees userdata that
    // the first one only finalized.
    run("tolua.setpeer(obj, {hp = 12}) obj = nil collectgarbage() collectgarbage()");
    pushAsGlobal(stack, L, object, "cc.Node", "again");
    EXPECT_EQ(eval("tolua.getpeer(again).hp"), "12");
    object->release();
}

TEST_F(ObjectTrackingTest, PlainPushesOfTypedPointersAndUnknownTypes)
{
    int value = 5;
    pushUserType(L, &value, "cc.Texture2D");
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    pushUserType(L, &value, "no.SuchType");
    EXPECT_TRUE(lua_isnil(L, -1)) << "an unknown type pushes nil";
    pushUserType(L, nullptr, "cc.Texture2D");
    EXPECT_TRUE(lua_isnil(L, -1));
    // Each push leaves exactly one slot, nil included, so callers can rely on the stack positions.
    EXPECT_EQ(lua_gettop(L), 3);
    lua_settop(L, 0);
    tolua_pushusertype(L, &value, "no.SuchType");
    EXPECT_EQ(lua_gettop(L), 1) << "the runtime's own push is checked too";
    EXPECT_TRUE(lua_isnil(L, -1));
    tolua_pushusertype(L, &value, "cc.Texture2D");
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    lua_settop(L, 0);
    stack->pushObject(nullptr, "cc.Node");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

TEST_F(ObjectTrackingTest, HandlerIdsAreFreshPerReference)
{
    lua_pushinteger(L, 3);
    // A value that is not a function gets no handler, shown by 0; valid ids are above 0.
    EXPECT_EQ(refScriptFunction(L, 1), 0);
    run("function f() end");
    lua_getglobal(L, "f");
    // The integer still sits at index 1, so the function is at index 2.
    const int a = refScriptFunction(L, 2);
    const int b = refScriptFunction(L, 2);
    EXPECT_GT(a, 0);
    // The same function referenced twice gets two ids, so one can be removed without ending the
    // other.
    EXPECT_EQ(b, a + 1);
    lua_settop(L, 0);
    EXPECT_TRUE(stack->pushFunctionByHandler(a));
    removeScriptFunctionById(L, a);
    EXPECT_FALSE(stack->pushFunctionByHandler(a));
    EXPECT_EQ(stack->reallocateScriptHandler(a), -1);
    // A live handler moves to a new, higher id that still pushes a function, while the removed one
    // above gives -1.
    const int c = stack->reallocateScriptHandler(b);
    EXPECT_GT(c, b);
    lua_settop(L, 0);
    EXPECT_TRUE(stack->pushFunctionByHandler(c));
    lua_settop(L, 0);
}

TEST_F(ObjectTrackingTest, ToluaTableAdditions)
{
    EXPECT_EQ(eval("tolua.getubox('no.SuchType')"), "nil");
    // Without an argument the answer is the shared tolua_ubox table itself, not a copy.
    EXPECT_EQ(eval("rawequal(tolua.getubox(), tolua.getregval('tolua_ubox'))"), "true");
    EXPECT_EQ(eval("type(tolua.getubox('cc.Node'))"), "table");
    run("local t = {} tolua.setubox('cc.Scene', t) uboxSet = rawequal(tolua.getubox('cc.Scene'), t)");
    EXPECT_EQ(eval("uboxSet"), "true");
    run("tolua.setregval('myKey', 7)");
    EXPECT_EQ(eval("tolua.getregval('myKey')"), "7");

    // Pairs of a failing call and a part of the message it must raise.
    const char* const errors[][2] = {
        {"tolua.setregval(1)", "Wrong number of arguments to setregval(): 2 expected."},
        {"tolua.getregval()", "Wrong number of arguments to getregval(): 1 expected."},
        {"tolua.setubox('cc.Node')", "Wrong number of arguments to setubox(): 2 expected."},
        {"tolua.setubox('cc.Node', 1)", "Invalid argument #2 to setubox(): table expected."},
        {"tolua.getcfunction(cc.Node, 1)", "string expected"},
        {"tolua.getcfunction(1, 'x')", "Invalid argument #1 to getcfunction: class or object expected."},
        {"tolua.iskindof(1, 'cc.Node')", "Invalid argument #1 to iskindof: class or object expected."},
    };
    for (const auto& e : errors) {
        // The call runs inside a function so that pcall catches the error; a substring search
        // allows for a position in front of the message.
        EXPECT_NE(eval(std::string("select(2, pcall(function() return ") + e[0] + " end))").find(e[1]),
                  std::string::npos)
            << e[0];
    }

    // A script override keeps the replaced native function in ".backup".
    ScriptTestObject* object = ScriptTestObject::make();
    pushAsGlobal(stack, L, object, "cc.Sprite");
    // The backup is put on cc.Node while the object is a cc.Sprite, so finding getName shows that
    // the lookup climbs to base types.
    run("rawset(tolua.getregval('cc.Node'), '.backup', {getName = print})");
    EXPECT_EQ(eval("tolua.getcfunction(obj, 'getName') == print"), "true");
    // A miss returns no value at all, which a comparison with nil could not tell apart.
    EXPECT_EQ(eval("select('#', tolua.getcfunction(obj, 'missing'))"), "0");
    object->release();
}

TEST_F(ObjectTrackingTest, EveryListedEngineTypeIsRegisteredWithItsBase)
{
    std::set<std::string> seen;
    for (const LuaCoreType* t = LuaCoreTypes::begin(); t != LuaCoreTypes::end(); ++t) {
        // Module "cc" and class "Node" give "cc.Node", the form in which bases are named too.
        const std::string name = std::string(t->module) + "." + t->className;
        EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
        EXPECT_EQ(eval("type(tolua.getregval('" + name + "'))"), "table") << name;
        EXPECT_EQ(eval("type(" + name + ")"), "table") << name << " reachable from its module";
        if (*t->base) {
            // The set holds just the names visited so far, so this also demands that a base is
            // listed before the types deriving from it.
            EXPECT_TRUE(seen.count(t->base)) << name << ": base " << t->base << " listed later";
            // tolua_super is keyed by the type's metatable, then by the base's name.
            EXPECT_EQ(eval("tolua.getregval('tolua_super')[tolua.getregval('" + name + "')]['" + t->base + "']"),
                      "true")
                << name << " derives from " << t->base;
        }
        // Entries without a C++ type have no run-time mapping to check.
        if (t->runtimeType) {
            const std::string* script = LuaTypeMaps::find(*t->runtimeType);
            ASSERT_NE(script, nullptr) << name;
            EXPECT_EQ(*script, name);
        }
        EXPECT_EQ(LuaTypeMaps::byClassName().count(t->className), 1u) << name;
    }
    // Keeps the loop from passing on an empty or badly shortened list.
    EXPECT_GT(LuaCoreTypes::count(), 100u);
}

} // namespace

} // namespace e2d::test
