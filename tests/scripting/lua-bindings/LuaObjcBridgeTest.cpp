// The scripts' static-method bridge: the result and error codes of
// "callStaticMethod", argument and result conversion, and the function ids
// handed to the platform side.

#include "LuaTestHost.h"

#include "base/Log.h"
#include "platform/PlatformClassRegistry.h"
#include "scripting/lua-bindings/runtime/LuaBridge.h"
#include "scripting/lua-bindings/runtime/LuaObjcBridge.h"

extern "C" {
#include "lua.h"
#include "support/LogCapture.h"
}

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

// Registers a platform class whose methods each cover one return type or failure, so the tests can
// follow a value from the native method through the bridge into a script. "echo:" works the other
// way and keeps the arguments it was given.
class LuaObjcBridgeTest : public LuaTestHost {
public:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        registry = PlatformClassRegistry::getInstance();
        // The third argument is the return type the bridge converts by, whatever the Value holds.
        // The 2.5 of "aDouble" under "d", for example, reaches the script as nil.
        registry->registerMethod("TestPlatform", "seven", "i", [](const ValueMap*) { return Value(7); });
        registry->registerMethod("TestPlatform", "no", "B", [](const ValueMap*) { return Value(false); });
        registry->registerMethod("TestPlatform", "nothing", "", [](const ValueMap*) { return Value(42); });
        registry->registerMethod("TestPlatform", "half", "f", [](const ValueMap*) { return Value(0.5); });
        registry->registerMethod("TestPlatform", "nested", "@", [](const ValueMap*) {
            return Value(
                ValueMap{{"a", Value(1)}, {"inner", Value(ValueMap{{"b", Value("x")}})}, {"empty", Value(ValueMap())}});
        });
        registry->registerMethod("TestPlatform", "array", "@", [](const ValueMap*) {
            return Value(ValueVector{Value(1), Value("two")});
        });
        registry->registerMethod("TestPlatform", "none", "@", [](const ValueMap*) { return Value(); });
        registry->registerMethod("TestPlatform", "aDouble", "d", [](const ValueMap*) { return Value(2.5); });
        registry->registerMethod("TestPlatform", "throws", "i",
                                 [](const ValueMap*) -> Value { throw std::runtime_error("no battery here"); });
        // The colon is part of the registered name, because the bridge appends one when the script
        // passes a table. The arguments are copied, so a test can read them after the call is
        // over, and a null pointer is stored as an empty map.
        registry->registerMethod("TestPlatform", "echo:", "@", [this](const ValueMap* arguments) {
            received = arguments ? *arguments : ValueMap();
            return Value(true);
        });
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
        // The registry is shared beyond this fixture and "echo:" captures `this`, so the class has
        // to be removed before the fixture is destroyed.
        registry->removeClass("TestPlatform");
        LuaTestHost::TearDown();
    }
    // "ok,value" of a call written as script arguments.
    std::string call(const std::string& arguments)
    {
        // Both results go into globals because the locals end with this chunk, and eval runs as a
        // separate one.
        run("local ok, v = LuaObjcBridge.callStaticMethod(" + arguments + ") r_ok, r_v = ok, v");
        // tostring is needed because Lua cannot concatenate a nil or a boolean.
        return eval("tostring(r_ok) .. ',' .. tostring(r_v)");
    }
    bool logged(const std::string& text) const { return logCapture->contains(text); }

    PlatformClassRegistry* registry = nullptr;
    ValueMap received;
    std::optional<LogCapture> logCapture;
};

TEST_F(LuaObjcBridgeTest, ResultAndErrorCodes)
{
    // The codes also show the order of the checks. Wrong argument counts or types give -1, and an
    // unknown class gives -2. 'two words' is not registered either, yet it gives -3 and not -5, so
    // the form of a name is judged before the method is looked up. 'echo' with {} succeeds because
    // it is looked up as "echo:".
    const struct {
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"'TestPlatform', 'seven', nil", "true,7"},
        {"'TestPlatform', 'no', nil", "true,false"},
        {"'TestPlatform', 'nothing', nil", "true,nil"},
        {"'TestPlatform', 'half', nil", "true,0.5"},
        {"'TestPlatform', 'none', nil", "true,nil"},
        {"'TestPlatform', 'echo', {}", "true,true"},
        // Two arguments are invalid even for a method that takes none.
        {"'TestPlatform', 'seven'", "false,-1"},
        {"'TestPlatform', 'seven', nil, 4", "false,-1"},
        {"1, 'seven', nil", "false,-1"},
        {"'TestPlatform', {}, nil", "false,-1"},
        {"'NoSuchClass', 'seven', nil", "false,-2"},
        {"'TestPlatform', '', nil", "false,-3"},
        {"'TestPlatform', 'two words', nil", "false,-3"},
        {"'TestPlatform', 'throws', nil", "false,-4"},
        {"'TestPlatform', 'missing', nil", "false,-5"},
        // With a table the method name gets ":"; "seven:" does not exist.
        {"'TestPlatform', 'seven', {}", "false,-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(c.arguments), c.expected) << c.arguments;
    // The exception stops at the bridge: the script gets -4, and the exception's text goes only to
    // the log.
    EXPECT_TRUE(logged("EXCEPTION THROW: no battery here"));
}

TEST_F(LuaObjcBridgeTest, UnsupportedReturnTypeGivesNilAndALine)
{
    // The method was found and called, so the first result stays true. Only the value is lost,
    // which sets this case apart from the negative codes.
    EXPECT_EQ(call("'TestPlatform', 'aDouble', nil"), "true,nil");
    EXPECT_TRUE(logged("not support return type = d"));
}

TEST_F(LuaObjcBridgeTest, DictionariesBecomeTablesAndArraysTheirDescription)
{
    // The table is kept in a global so that the separate eval chunks below can look into it.
    run("local ok, t = LuaObjcBridge.callStaticMethod('TestPlatform', 'nested', nil) result = t");
    EXPECT_EQ(eval("result.a"), "1");
    EXPECT_EQ(eval("result.inner.b"), "x");
    EXPECT_EQ(eval("type(result.empty)"), "table");
    // An empty dictionary must arrive as a table without entries, so scripts can index or iterate
    // it without testing for nil first.
    EXPECT_EQ(eval("next(result.empty) == nil"), "true");
    run("local ok, t = LuaObjcBridge.callStaticMethod('TestPlatform', 'array', nil) result = t");
    EXPECT_EQ(eval("type(result)"), "string");
    // An array is not converted element by element. The script gets one string with each element
    // on its own line, indented by four spaces and separated by commas.
    EXPECT_EQ(eval("result"), "(\n    1,\n    two\n)");
}

TEST_F(LuaObjcBridgeTest, ArgumentsArriveAsADictionary)
{
    run("cb = function() end "
        "LuaObjcBridge.callStaticMethod('TestPlatform', 'echo', "
        "{name = 'x', count = 3, ok = true, cb = cb, skipped = {}, [5] = 'five', big = 16777217})");
    // Seven keys are passed and six arrive: `skipped` holds a table, which is left out. The
    // numeric key 5 becomes the string "5".
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received["name"].getType(), Value::Type::STRING);
    EXPECT_EQ(received["name"].asString(), "x");
    EXPECT_EQ(received["count"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(received["count"].asDouble(), 3.0);
    EXPECT_EQ(received["ok"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(received["ok"].asBool());
    EXPECT_EQ(received["5"].asString(), "five");
    // Numbers travel as doubles: ids above 2^24 stay exact.
    EXPECT_EQ(received["big"].asDouble(), 16777217.0);
    // A function cannot travel as a value, so the bridge retains it and passes its integer id
    // instead.
    ASSERT_EQ(received["cb"].getType(), Value::Type::INTEGER);
    const int id = received["cb"].asInt();
    EXPECT_GT(id, 0);
    // The id names the function handed over.
    const int top = lua_gettop(L);
    // A successful push returns -1, the index of the pushed function. The global pushed next moves
    // it to -2, and the raw comparison then shows that both are the same function object.
    ASSERT_EQ(LuaBridge::pushLuaFunctionById(id), -1);
    lua_getglobal(L, "cb");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, top);
    // A remaining count of 0 means that passing the function took exactly one reference, which the
    // receiver has to release.
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(id), 0);
}

TEST_F(LuaObjcBridgeTest, FunctionIdsAreRetainedAndReleased)
{
    // push leaves the value on the stack and returns its index, so `a` and `b` stay usable as
    // absolute indices below.
    const int a = push("function() end");
    const int b = push("function() end");
    int count = 0;
    const int top = lua_gettop(L);
    // With `b` on top, -2 is `a`. The next retain names the same function by its absolute index
    // and must find the same id, now with a count of 2.
    const int idA = LuaBridge::retainLuaFunction(L, -2, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(LuaBridge::retainLuaFunction(L, a, &count), idA);
    EXPECT_EQ(count, 2);
    const int idB = LuaBridge::retainLuaFunction(L, b, &count);
    // A different function gets the next id and a count of its own, which starts at 1 again.
    EXPECT_EQ(idB, idA + 1);
    EXPECT_EQ(count, 1);

    // The return value is the number of references left. After two retains the first release gives
    // 1 and the id still works; the second gives 0 and the id is forgotten.
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(idA), 1);
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(idA), -1);
    EXPECT_TRUE(lua_rawequal(L, -1, a));
    lua_settop(L, top);
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(idA), 0);
    // For an unknown id the push returns 0 and leaves the stack alone, so a caller must test the
    // result before it uses the top value.
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(idA), 0);
    EXPECT_EQ(lua_gettop(L), top);
    // Never given, and released before any retain.
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(999999), 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(999999), 0);
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(idB), 0);
    // Not a function: no id.
    lua_pushinteger(L, 3);
    EXPECT_EQ(LuaBridge::retainLuaFunction(L, -1, &count), 0);
    // `top` was taken with both functions on the stack, so top - 2 removes them together with the
    // integer.
    lua_settop(L, top - 2);
}

// This test does without the fixture because it needs a stack whose whole lifetime it controls.
TEST(LuaObjcBridgeStateTest, ClosingTheStateForgetsIt)
{
    LuaStack* stack = LuaStack::create();
    ASSERT_NE(stack, nullptr);
    // The retain keeps the stack alive apart from the pool. The release below gives that reference
    // back, and clearing the pool drops the last one, which closes the state.
    stack->retain();
    EXPECT_EQ(LuaBridge::getState(), stack->getLuaState());
    stack->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(LuaBridge::getState(), nullptr);
    // Without a state the id calls return 0, as they do for an unknown id, so platform code that
    // still holds an id gets a plain failure.
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(1), 0);
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(1), 0);
}

} // namespace

} // namespace e2d::test
