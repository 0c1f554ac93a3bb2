/*
 * Exercises the stack object through which native code runs scripts: calls by function, handler
 * id, global name or source text, and how results, errors and assertions come back. Nearly all of
 * it turns on one rule, that a call removes its function and arguments and leaves whatever lay
 * below untouched, also when it fails. Many tests therefore put a marker value on the stack first
 * and check the height afterwards. Other tests cover what scripts log, module loading and the
 * decryption flag. Script functions and variables are globals, because each run or eval is a chunk
 * of its own.
 */
#include "LuaTestHost.h"

#include "base/Log.h"
#include "base/legacy/__Array.h"
#include "base/legacy/__Bool.h"
#include "base/legacy/__Double.h"
#include "base/legacy/__String.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "support/LogCapture.h"
}

#include <vector>

namespace e2d::test {

namespace {

using LuaStackTest = LuaTestHost;

// A chunk to run and the int its result must turn into.
struct ResultCase {
    const char* body;
    int expected;
};

TEST_F(LuaStackTest, ExecuteFunctionConvertsTheOneResult)
{
    // Numbers are cut towards zero and keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1,
    // while 2147483648 wraps to the smallest int. That value is written as -2147483647 - 1 because
    // 2147483648 does not fit an int. NaN, tables and a missing result give 0, and text counts if
    // it reads as a number.
    const ResultCase cases[] = {
        {"return 2.9", 2},        {"return -2.9", -2}, {"return true", 1},
        {"return false", 0},      {"return {}", 0},    {"return", 0},
        {"return '7'", 7},        {"return 'x'", 0},   {"return 2147483648", -2147483647 - 1},
        {"return 4294967297", 1}, {"return 0/0", 0},
    };
    for (const ResultCase& c : cases) {
        ASSERT_EQ(luaL_loadstring(L, c.body), 0);
        EXPECT_EQ(stack->executeFunction(0), c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }
}

TEST_F(LuaStackTest, ExecuteFunctionWithANonFunctionPopsItAndTheArguments)
{
    // 99 belongs to the caller. The 5 sits where the function should be, below its two arguments,
    // so three values must go and 99 must stay.
    lua_pushinteger(L, 99);
    lua_pushinteger(L, 5); // not a function
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    EXPECT_EQ(stack->executeFunction(2), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 99);
}

TEST_F(LuaStackTest, ErrorsGoToTheTracebackWhenDefinedAndAlwaysGiveZero)
{
    run("function fails(a) error('bad ' .. a) end");
    // This marker must survive both failing calls, the first without a handler and the second with
    // one.
    lua_pushinteger(L, 42);
    lua_getglobal(L, "fails");
    lua_pushstring(L, "arg");
    EXPECT_EQ(stack->executeFunction(1), 0);
    ASSERT_EQ(lua_gettop(L), 1) << "stack as before the function and its arguments";

    run("seen = nil function __G__TRACKBACK__(msg) seen = msg return msg end");
    lua_getglobal(L, "fails");
    lua_pushstring(L, "again");
    EXPECT_EQ(stack->executeFunction(1), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    // The text is searched and not compared as a whole, because error puts the chunk name and line
    // in front of the message.
    EXPECT_NE(eval("seen").find("bad again"), std::string::npos);

    // The handler sees the failing function on the stack it walks.
    run("function __G__TRACKBACK__(msg) seen = debug.traceback(msg, 2) return msg end "
        "function failsDeeper() local x = nil; return x.field end");
    EXPECT_EQ(stack->executeGlobalFunction("failsDeeper"), 0);
    // Level 2 of the handler is the failing function itself (its chunk),
    // not a frame of the bridge's own.
    EXPECT_NE(eval("seen").find("stack traceback:\n\t[string \"function __G__TRACKBACK__"), std::string::npos)
        << eval("seen");
    run("__G__TRACKBACK__ = 5");
    EXPECT_EQ(stack->executeGlobalFunction("failsDeeper"), 0) << "a non-function handler is ignored";
    lua_settop(L, 0);
}

TEST_F(LuaStackTest, HandlerCallsRestoreTheCallersStack)
{
    lua_pushstring(L, "caller's");
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // The three arguments are removed although nothing could be called, so callers need no cleanup
    // of their own for an id that is gone.
    EXPECT_EQ(stack->executeFunctionByHandler(987654, 3), 0) << "no function under the id";
    ASSERT_EQ(lua_gettop(L), 1);

    const int handler = recorderHandler();
    // The recorder handler returns this value, which shows that the result of a call by id comes
    // back to the caller.
    run("recorderResult = 5");
    lua_pushinteger(L, 7);
    lua_pushstring(L, "x");
    EXPECT_EQ(stack->executeFunctionByHandler(handler, 2), 5);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(recorded(), "7,x");
}

// A binding that calls back into scripts from inside a script call must keep
// its own arguments: cleaning restores its frame instead of emptying it.
int probeFrameKept(lua_State* L)
{
    LuaStack* stack = LuaEngine::peekInstance()->getLuaStack();
    const int before = lua_gettop(L);
    // Both this call and the string below clean the stack when they finish. If that emptied it,
    // the probe would lose its own arguments 10 and 20.
    stack->doLuaBy3Int("recorder", 1, 2, 3);
    LuaEngine::peekInstance()->executeString("recorder('inner')");
    stack->clean(); // no entry of its own at this depth: leaves the frame alone
    // The height alone is not enough, since the same number of other values would pass; the two
    // arguments are checked as well.
    lua_pushboolean(L, lua_gettop(L) == before && lua_tointeger(L, 1) == 10 && lua_tointeger(L, 2) == 20);
    return 1;
}

TEST_F(LuaStackTest, CleaningInsideACFunctionKeepsItsArguments)
{
    lua_register(L, "probe", probeFrameKept);
    engine->executeString("probeResult = probe(10, 20)");
    EXPECT_EQ(eval("probeResult"), "true");
    EXPECT_EQ(recorded(), "1,2,3;inner");
}

TEST_F(LuaStackTest, ReleasePrintLogsOneLineAndPrintNothing)
{
    // The capture spans both print calls, so the single expected line also proves that print wrote
    // nothing. Tables and functions appear as their type name, without the address that tostring
    // would add and that changes from run to run.
    LogCapture logCapture;
    run("print(1, nil, true, {}) release_print(1, nil, true, {}, print)");
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[LUA-print] 1\tnil\ttrue\ttable\tfunction");
}

// What a script prints or throws cannot steer a terminal nor forge a line
// of its own; a traceback keeps one frame per line.
TEST_F(LuaStackTest, ScriptTextIsLoggedEscaped)
{
    LogCapture logCapture;
    run("release_print('\\27]0;title\\7 \\27[31mred', 'a\\nfake line', '\\194\\155\\255')");
    // Level 0 keeps error from adding a position, so the message starts directly with the escape
    // character.
    run("function fails() error('\\27[2J wiped', 0) end "
        "function __G__TRACKBACK__(msg) return debug.traceback(msg, 2) end");
    EXPECT_EQ(stack->executeGlobalFunction("fails"), 0);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[LUA-print] \\x1b]0;title\\x07 \\x1b[31mred\ta\n\tfake line\t\\u009b\\xff");
    // rfind with position 0 can match only at the start, so this tests the beginning of the entry.
    // The frames after it are left open.
    EXPECT_EQ(lines[1].rfind("LuaStack: script error: \\x1b[2J wiped\n\tstack traceback:\n\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find('\x1b'), std::string::npos) << lines[1];
    // Walks over each line break in the entry; the character after it must be a tab, or a
    // continuation could pass for a new log entry.
    for (std::size_t at = lines[1].find('\n'); at != std::string::npos; at = lines[1].find('\n', at + 1))
        EXPECT_EQ(lines[1][at + 1], '\t') << lines[1];
    lua_settop(L, 0);
}

TEST_F(LuaStackTest, SearchPathsAndLoadersAreExtendedInPlace)
{
    run("package.path = ''");
    stack->addSearchPath("src");
    EXPECT_EQ(eval("package.path"), ";src/?.lua");

    // The original loaders are kept in globals so that their new positions can be checked after
    // the insertion.
    run("l2, l3, l4 = package.loaders[2], package.loaders[3], package.loaders[4] first = package.loaders[1]");
    // The new loader takes position 2, behind the preload loader, and the others move up by one:
    // the old 2, 3 and 4 are now 3, 4 and 5.
    stack->addLuaLoader([](lua_State*) { return 0; });
    EXPECT_EQ(eval("package.loaders[1] == first and package.loaders[3] == l2 and package.loaders[4] == l3 "
                   "and package.loaders[5] == l4"),
              "true");
    // Had null been inserted as well, l2 would have moved on to position 4.
    stack->addLuaLoader(nullptr);
    EXPECT_EQ(eval("package.loaders[3] == l2"), "true");
}

TEST_F(LuaStackTest, ReloadForgetsTheModuleAndRequiresItAgain)
{
    EXPECT_EQ(stack->reload(""), 1);
    EXPECT_EQ(stack->reload(nullptr), 1);
    // The counter rises each time the module body runs. A second plain require would return the
    // stored result and leave it at 1, so the 2 after reload proves that the entry in
    // package.loaded was cleared first.
    run("loads = 0 package.preload['m'] = function() loads = loads + 1 return loads end require 'm'");
    EXPECT_EQ(eval("loads"), "1");
    EXPECT_EQ(stack->reload("m"), 0);
    EXPECT_EQ(eval("loads"), "2");
    run("injected = false");
    // If the name were pasted into a quoted script, its quote would end the string and the
    // assignment would run.
    stack->reload("m' injected = true --");
    EXPECT_EQ(eval("injected"), "false") << "a module name never becomes script text";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, KeyAndSignEnableDecryptionOnlyWhenBothAreGiven)
{
    stack->setXXTEAKeyAndSign("key", 3, "sign", 4);
    EXPECT_TRUE(stack->isDecryptionEnabled());
    stack->setXXTEAKeyAndSign("key", 3, "", 0);
    EXPECT_FALSE(stack->isDecryptionEnabled());
    // The call above turned the flag off, so it is set again to give the cleanup check something
    // to observe.
    stack->setXXTEAKeyAndSign("key", 3, "sign", 4);
    stack->cleanupXXTEAKeyAndSign();
    EXPECT_TRUE(stack->isDecryptionEnabled()) << "cleanup frees the copies but leaves the flag";
}

TEST_F(LuaStackTest, ReturnArrayAppendsTheLastResultFirst)
{
    run("function three() return 4.5, 's', true end");
    lua_getglobal(L, "three");
    // The returned id keeps the function reachable, so the copy on the stack can be popped.
    const int handler = refScriptFunction(L, lua_gettop(L));
    lua_pop(L, 1);

    __Array* results = __Array::create();
    EXPECT_TRUE(stack->executeFunctionReturnArray(handler, 0, 3, *results));
    ASSERT_EQ(results->count(), 3);
    // Results are taken from the top of the stack downwards, so true, returned last, is at index 0
    // and 4.5 at index 2.
    auto* b = dynamic_cast<__Bool*>(results->getObjectAtIndex(0));
    auto* s = dynamic_cast<__String*>(results->getObjectAtIndex(1));
    auto* d = dynamic_cast<__Double*>(results->getObjectAtIndex(2));
    ASSERT_TRUE(b && s && d);
    EXPECT_TRUE(b->getValue());
    EXPECT_STREQ(s->getCString(), "s");
    EXPECT_EQ(d->getValue(), 4.5);
    EXPECT_EQ(lua_gettop(L), 0);

    lua_pushinteger(L, 1);
    EXPECT_FALSE(stack->executeFunctionReturnArray(handler, 0, 0, *results)) << "no results asked for";
    EXPECT_EQ(lua_gettop(L), 1);
    // True does not mean that a function ran: an unknown id also gives it, whereas asking for no
    // results gives false.
    EXPECT_TRUE(stack->executeFunctionReturnArray(424242, 0, 1, *results)) << "no function: nothing called";
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaStackTest, ResultsReachTheReader)
{
    run("function two(a) return a + 1, a + 2 end");
    lua_getglobal(L, "two");
    const int handler = refScriptFunction(L, lua_gettop(L));
    lua_pop(L, 1);
    std::vector<double> got;
    lua_pushinteger(L, 10);
    // The reader runs while the results are still on the stack. Counting from -n visits them in
    // return order, 11 and then 12 for the argument 10, and the reader pops them itself.
    EXPECT_TRUE(stack->executeFunctionWithResults(handler, 1, 2, [&](lua_State* s, int n) {
        for (int i = -n; i < 0; ++i) {
            got.push_back(lua_tonumber(s, i));
        }
        lua_pop(s, n);
    }));
    EXPECT_EQ(got, (std::vector<double>{11, 12}));
    EXPECT_EQ(lua_gettop(L), 0);
}

// Lets a script trigger a native assertion from inside its own call.
int assertFromNative(lua_State* L)
{
    LuaEngine::peekInstance()->getLuaStack()->handleAssert(lua_tostring(L, 1));
    return 0;
}

TEST_F(LuaStackTest, AssertionsBecomeScriptErrorsOnlyDuringAScriptCall)
{
    EXPECT_FALSE(stack->handleAssert("outside"));
    lua_register(L, "nativeAssert", assertFromNative);
    run("seen = nil function __G__TRACKBACK__(msg) seen = msg return msg end "
        "function asserts() nativeAssert('boom') return 1 end");
    // The function would return 1 if it went on after the assertion. The 0 shows that it was ended
    // as a script error, with the message passed to the handler.
    EXPECT_EQ(stack->executeGlobalFunction("asserts"), 0);
    EXPECT_NE(eval("seen").find("ASSERT FAILED ON LUA EXECUTE: boom"), std::string::npos);
    // The depth must fall back to 0 after a failed call too, or the stack would still count as
    // being inside a script.
    EXPECT_EQ(stack->getCallDepth(), 0);
}

TEST_F(LuaStackTest, ExecuteStringAndGlobalFunctionResults)
{
    EXPECT_EQ(stack->executeString("return 3"), 3);
    // A compile error gives the same 0 as a script without a result, so the value alone cannot
    // tell them apart. The error message must not stay on the stack either.
    EXPECT_EQ(stack->executeString("this does not compile"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(stack->executeGlobalFunction("noSuchFunction"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace

} // namespace e2d::test
