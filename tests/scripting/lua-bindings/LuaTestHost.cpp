/*
 * Puts a Lua engine in place before each test, takes it down afterwards, and offers helpers that
 * carry script text and values across the Lua stack. SetUp must run first, since it fills L, which
 * the helpers use, and loads the recorder script that recorded() and recorderHandler() rely on. A
 * successful run() and each eval() restore the stack top, while push() leaves its value there for
 * the caller to remove.
 */
#include "LuaTestHost.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

namespace {

// select('#', ...) counts nil arguments as well, so recorder(1, nil) is noted as 1,nil and not cut
// short. calls and recorderResult are globals because tests reset or set them between calls.
const char* const kRecorderScript = R"(
calls = {}
recorderResult = nil
local function render(v)
  local t = type(v)
  if t == 'userdata' then return tolua.type(v) end
  if t == 'table' then
    local parts = {}
    for i = 1, #v do parts[i] = render(v[i]) end
    return '{' .. table.concat(parts, ',') .. '}'
  end
  return tostring(v)
end
function recorder(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = render((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ',')
  return recorderResult
end
function dumpCalls() return table.concat(calls, ';') end
)";

} // namespace

void LuaTestHost::SetUp()
{
    engine = LuaEngine::getInstance();
    ASSERT_NE(engine, nullptr);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    FileUtils* files = FileUtils::getInstance();
    files->purgeCachedEntries();
    files->setSearchPaths({tree.root()});
    run(kRecorderScript);
}

void LuaTestHost::TearDown()
{
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    FileUtils::getInstance()->setSearchPaths({});
    FileUtils::getInstance()->purgeCachedEntries();
}

void LuaTestHost::run(const std::string& code)
{
    const int top = lua_gettop(L);
    ASSERT_EQ(luaL_loadstring(L, code.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    lua_settop(L, top);
}

int LuaTestHost::push(const std::string& expression)
{
    const std::string code = "return " + expression;
    // These are EXPECT checks because gtest's ASSERT macros return without a value and so don't
    // compile in a function that returns int.
    EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0);
    EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
    return lua_gettop(L);
}

std::string LuaTestHost::eval(const std::string& expression)
{
    const int top = lua_gettop(L);
    std::string code = "return tostring(" + expression + ")";
    std::string result;
    // The chunk runs only if it compiled. Either failure leaves its message on top of the stack,
    // and the caller gets it as text beginning with "error: ".
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        result = std::string("error: ") + lua_tostring(L, -1);
    } else {
        size_t length = 0;
        // Taking the length keeps text with zero bytes whole. The copy has to come before
        // lua_settop, because Lua may free the string once it is off the stack.
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    }
    lua_settop(L, top);
    return result;
}

int LuaTestHost::recorderHandler()
{
    lua_getglobal(L, "recorder");
    const int handler = refScriptFunction(L, lua_gettop(L));
    lua_pop(L, 1);
    return handler;
}

} // namespace e2d::test
