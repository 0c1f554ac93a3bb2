/*
 * Builds a Base, Middle, Leaf class tree through tolua++ and checks that member lookups on a Leaf
 * object keep their plain runtime results once LuaClassIndex is installed. A test registers the
 * tree, calls install, stores a pushed object in the global o and evaluates short scripts against
 * it. What the scripts see comes from native callbacks that share one static integer, from fields
 * set on the object and from functions assigned to the class tables.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/registries/LuaClassIndex.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

#include <string>

namespace e2d::test {

namespace {

int s_propertyValue = 0;

// Tells through its text whether the native pointer behind self is still set, which lets a script
// observe a released object.
int indexTestValue(lua_State* L)
{
    lua_pushstring(L, tolua_tousertype(L, 1, nullptr) ? "native" : "null");
    return 1;
}

int indexTestGetProp(lua_State* L)
{
    lua_pushinteger(L, s_propertyValue);
    return 1;
}

int indexTestSetProp(lua_State* L)
{
    s_propertyValue = static_cast<int>(lua_tointeger(L, 2));
    return 0;
}

// The members value and prop are registered on Base alone, so a Leaf object reaches them two
// levels up. Each tolua_beginmodule has its tolua_endmodule, five pairs in total, which keeps the
// Lua stack level.
void registerIndexTestHierarchy(lua_State* L, const std::string& prefix)
{
    // The metatables must exist before tolua_cclass links a class to its base by name.
    for (const char* level : {"Base", "Middle", "Leaf"}) {
        tolua_usertype(L, (prefix + "." + level).c_str());
    }
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, prefix.c_str(), 0);
    tolua_beginmodule(L, prefix.c_str());
    tolua_cclass(L, "Base", (prefix + ".Base").c_str(), "cc.Ref", nullptr);
    tolua_beginmodule(L, "Base");
    tolua_function(L, "value", indexTestValue);
    tolua_variable(L, "prop", indexTestGetProp, indexTestSetProp);
    tolua_endmodule(L);
    tolua_cclass(L, "Middle", (prefix + ".Middle").c_str(), (prefix + ".Base").c_str(), nullptr);
    tolua_beginmodule(L, "Middle");
    tolua_endmodule(L);
    tolua_cclass(L, "Leaf", (prefix + ".Leaf").c_str(), (prefix + ".Middle").c_str(), nullptr);
    tolua_beginmodule(L, "Leaf");
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

// The same scripts against a class with the fast lookup and one with the
// runtime's own must give the same results.
TEST_F(LuaTestHost, FastClassLookupAnswersAsTheRuntimeDoes)
{
    registerIndexTestHierarchy(L, "fast");
    // Must stay between the two registrations: the tree registered afterwards keeps the runtime's
    // own lookup and serves as the reference.
    LuaClassIndex::install(L);
    registerIndexTestHierarchy(L, "slow");

    const char* const scenarios[] = {
        "o:value()",
        "(function() o.value = function() return 'peer' end return o:value() end)()",
        "(function() tolua.setpeer(o, setmetatable({}, {__index = {extra = 5}})) return o.extra end)()",
        "(function() o.field = 1 return o.field + (tolua.getpeer(o).field or 0) end)()",
        "o.nothing",
        "(function() o.prop = 7 return o.prop .. ',' .. tostring(rawget(tolua.getpeer(o) or {}, 'prop')) end)()",
        "_G[prefix].Leaf.value == _G[prefix].Base.value",
        "(function() o[1] = 'one' return o[1] end)()",
    };
    for (const char* scenario : scenarios) {
        std::string results[2];
        int index = 0;
        for (const char* prefix : {"fast", "slow"}) {
            // A fresh object per run keeps fields and peers set by one scenario out of the next.
            ScriptTestObject* object = ScriptTestObject::make();
            stack->pushObject(object, (std::string(prefix) + ".Leaf").c_str());
            lua_setglobal(L, "o");
            run(std::string("prefix = '") + prefix + "'");
            results[index++] = eval(scenario);
            object->release();
        }
        EXPECT_EQ(results[0], results[1]) << scenario;
        // Two identical failures would also compare equal, so an error text is ruled out
        // separately.
        EXPECT_EQ(results[0].rfind("error", 0), std::string::npos) << scenario << ": " << results[0];
    }
}

// Lookups remember which class table answered; later changes to the class
// tables must still be seen: a name added nearer the object (by assignment,
// or by rawset followed by a flush), a value replaced or removed where it
// was found, a property added by a later registration.
TEST_F(LuaTestHost, ClassTableChangesReachRememberedLookups)
{
    registerIndexTestHierarchy(L, "fast");
    LuaClassIndex::install(L);
    ScriptTestObject* object = ScriptTestObject::make();
    stack->pushObject(object, "fast.Leaf");
    lua_setglobal(L, "o");
    run("C = fast");
    // The steps share one tree and must run in this order. Clearing value in Middle, for example,
    // uncovers the Base function set by the first step. The last rawset stays unseen, so the
    // answer remains the Base one until the flush.
    const char* const steps[][2] = {
        {"o:value()", "native"},
        {"(function() C.Base.value = function() return 'replaced' end return o:value() end)()", "replaced"},
        {"(function() function C.Middle:value() return 'middle' end return o:value() end)()", "middle"},
        {"(function() rawset(C.Middle, 'value', nil) return o:value() end)()", "replaced"},
        {"(function() C.Leaf.value = function() return 'leaf' end return o:value() end)()", "leaf"},
        {"(function() C.Leaf.value = nil return o:value() end)()", "replaced"},
        {"(function() rawset(C.Middle, 'value', function() return 'raw' end) return o:value() end)()", "replaced"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(eval(step[0]), step[1]) << step[0];
    }
    LuaClassIndex::flush(L);
    EXPECT_EQ(eval("o:value()"), "raw") << "a rawset name is seen after a flush";

    // A property registered on a base after a lookup was remembered.
    run("C.Base.answer = function() return 'method' end");
    // Makes the lookup remember the function in Base, which the property added to Middle must then
    // override.
    EXPECT_EQ(eval("type(o.answer)"), "function");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "fast", 0);
    tolua_beginmodule(L, "fast");
    tolua_cclass(L, "Middle", "fast.Middle", "fast.Base", nullptr);
    tolua_beginmodule(L, "Middle");
    tolua_variable(L, "answer", indexTestGetProp, indexTestSetProp);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Repeated after the registration so that the new property is picked up: o.answer then runs
    // the getter and yields 42.
    LuaClassIndex::install(L);
    s_propertyValue = 42;
    EXPECT_EQ(eval("o.answer"), "42");
    object->release();
}

TEST_F(LuaTestHost, FieldsOfADeadObjectAreGoneFromTheFastLookup)
{
    registerIndexTestHierarchy(L, "fast");
    LuaClassIndex::install(L);
    ScriptTestObject* object = ScriptTestObject::make();
    stack->pushObject(object, "fast.Leaf");
    lua_setglobal(L, "o");
    run("o.value = 'shadow'");
    EXPECT_EQ(eval("o.value"), "shadow");
    // The script value in o outlives the native object, but its shadow field must not.
    object->release();
    EXPECT_EQ(eval("o:value()"), "null") << "the class method again, on a null object";
}

} // namespace

} // namespace e2d::test
