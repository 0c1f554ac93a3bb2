// (a) A native call of a script global with three integers through the typed
// calls, against the same call made with the bare C API (the floor).
// (b) A script call of a native method through the bindings on a class three
// levels deep, against a hand-written C API user value call (the floor) and
// against the binding runtime's own lookup (the peer).
// (c) The generated API: node:setPosition(x, y) on a cc.Node (the function
// in the object's own class) and on a cc.TransitionProgressRadialCCW (found
// four classes up), against a hand-written C API function on a plain user
// value that makes the same native call (the floor).
// (d) cc.Sprite:create() through the generated API, then the pool and the
// garbage collector releasing it, per sprite, against a hand-written C API
// creator that wraps the same sprite in a user value with a collector.

#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/transitions/TransitionProgressRadialCCW.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/ScriptEngineManager.h"
#include "platform/linux/HeadlessGLContext.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

using e2d::LuaEngine;
using e2d::LuaStack;

constexpr int kCallsPerLoop = 1000;

class BenchNode : public e2d::Ref {
public:
    double value = 1.0;
};

LuaEngine* benchEngine()
{
    static LuaEngine* engine = [] {
        LuaEngine* e = LuaEngine::getInstance();
        e2d::ScriptEngineManager::getInstance()->setScriptEngine(e);
        return e;
    }();
    return engine;
}

int boundValue(lua_State* L)
{
    auto* self = static_cast<BenchNode*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        return luaL_error(L, "invalid 'self' in function 'value'");
    }
    lua_pushnumber(L, self->value);
    return 1;
}

int plainValue(lua_State* L)
{
    auto* self = *static_cast<BenchNode**>(lua_touserdata(L, 1));
    lua_pushnumber(L, self->value);
    return 1;
}

// prefix.Level1 <- prefix.Level2 <- prefix.Level3, "value" on Level1 (three
// levels up from a Level3 object) and "flat" on Level3 itself.
void registerHierarchy(lua_State* L, const char* prefix)
{
    const std::string p = prefix;
    for (const char* level : {"Level1", "Level2", "Level3"}) {
        tolua_usertype(L, (p + "." + level).c_str());
    }
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, prefix, 0);
    tolua_beginmodule(L, prefix);
    tolua_cclass(L, "Level1", (p + ".Level1").c_str(), "cc.Ref", nullptr);
    tolua_beginmodule(L, "Level1");
    tolua_function(L, "value", boundValue);
    tolua_endmodule(L);
    tolua_cclass(L, "Level2", (p + ".Level2").c_str(), (p + ".Level1").c_str(), nullptr);
    tolua_beginmodule(L, "Level2");
    tolua_endmodule(L);
    tolua_cclass(L, "Level3", (p + ".Level3").c_str(), (p + ".Level2").c_str(), nullptr);
    tolua_beginmodule(L, "Level3");
    tolua_function(L, "flat", boundValue);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

struct MethodBench {
    MethodBench()
    {
        LuaStack* stack = benchEngine()->getLuaStack();
        L = stack->getLuaState();
        registerHierarchy(L, "fast");
        e2d::LuaClassIndex::install(L);
        registerHierarchy(L, "stock"); // after install: keeps the runtime's lookup
        stack->pushObject(&fastNode, "fast.Level3");
        lua_setglobal(L, "fastObj");
        stack->pushObject(&stockNode, "stock.Level3");
        lua_setglobal(L, "stockObj");

        *static_cast<BenchNode**>(lua_newuserdata(L, sizeof(BenchNode*))) = &plainNode;
        lua_newtable(L); // metatable
        lua_newtable(L); // methods
        lua_pushcfunction(L, plainValue);
        lua_setfield(L, -2, "value");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "plainObj");

        // E2D_BENCH_JIT_LOG=<file> writes the JIT compiler's trace log, to see
        // whether the call loops compile (they must, for the figures to hold).
        if (const char* logPath = std::getenv("E2D_BENCH_JIT_LOG")) {
            lua_getglobal(L, "package");
            lua_pushstring(L, "/usr/share/luajit-2.1.0-beta3/?.lua");
            lua_setfield(L, -2, "path");
            lua_pop(L, 1);
            luaL_dostring(L, (std::string("require('jit.v').start('") + logPath + "')").c_str());
        }
        luaL_dostring(L, R"(
            function callDeep(o, n) local s = 0 for i = 1, n do s = s + o:value() end return s end
            function callFlat(o, n) local s = 0 for i = 1, n do s = s + o:flat() end return s end
        )");
    }
    double run(const char* function, const char* object)
    {
        lua_getglobal(L, function);
        lua_getglobal(L, object);
        lua_pushinteger(L, kCallsPerLoop);
        lua_call(L, 2, 1);
        double s = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return s;
    }

    lua_State* L = nullptr;
    BenchNode fastNode;
    BenchNode stockNode;
    BenchNode plainNode;
};

MethodBench& methodBench()
{
    static MethodBench* bench = new MethodBench();
    return *bench;
}

void BM_NativeToScript_BareCApi(benchmark::State& state)
{
    lua_State* L = benchEngine()->getLuaStack()->getLuaState();
    luaL_dostring(L, "function bench3(a, b, c) return a + b + c end");
    int sum = 0;
    for (auto _ : state) {
        lua_getglobal(L, "bench3");
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        lua_pushinteger(L, 3);
        lua_pcall(L, 3, 1, 0);
        sum += static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NativeToScript_BareCApi);

void BM_NativeToScript_TypedCall(benchmark::State& state)
{
    LuaStack* stack = benchEngine()->getLuaStack();
    luaL_dostring(stack->getLuaState(), "function bench3(a, b, c) return a + b + c end");
    int sum = 0;
    for (auto _ : state) {
        sum += stack->doLuaBy3Int("bench3", 1, 2, 3);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NativeToScript_TypedCall);

void methodCase(benchmark::State& state, const char* function, const char* object)
{
    MethodBench& bench = methodBench();
    double sum = 0;
    for (auto _ : state) {
        sum += bench.run(function, object);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerLoop,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptToNative_CApiFloor(benchmark::State& state)
{
    methodCase(state, "callDeep", "plainObj");
}
void BM_ScriptToNative_BindingFlat(benchmark::State& state)
{
    methodCase(state, "callFlat", "fastObj");
}
void BM_ScriptToNative_BindingDepth3(benchmark::State& state)
{
    methodCase(state, "callDeep", "fastObj");
}
void BM_ScriptToNative_RuntimeLookupFlat(benchmark::State& state)
{
    methodCase(state, "callFlat", "stockObj");
}
void BM_ScriptToNative_RuntimeLookupDepth3(benchmark::State& state)
{
    methodCase(state, "callDeep", "stockObj");
}
BENCHMARK(BM_ScriptToNative_CApiFloor);
BENCHMARK(BM_ScriptToNative_BindingFlat);
BENCHMARK(BM_ScriptToNative_BindingDepth3);
BENCHMARK(BM_ScriptToNative_RuntimeLookupFlat);
BENCHMARK(BM_ScriptToNative_RuntimeLookupDepth3);

int plainSetPosition(lua_State* L)
{
    auto* node = *static_cast<e2d::Node**>(lua_touserdata(L, 1));
    node->setPosition(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
    lua_settop(L, 1);
    return 1;
}

int plainSpriteCollect(lua_State* L)
{
    (*static_cast<e2d::Sprite**>(lua_touserdata(L, 1)))->release();
    return 0;
}

// The floor's creator: the same sprite in a user value whose collector
// releases it; the metatable is upvalue 1.
int plainSpriteCreate(lua_State* L)
{
    e2d::Sprite* sprite = e2d::Sprite::create();
    sprite->retain();
    *static_cast<e2d::Sprite**>(lua_newuserdata(L, sizeof(e2d::Sprite*))) = sprite;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

struct GeneratedBench {
    GeneratedBench()
    {
        // Sprites upload their default texture: a GL context must be current.
        gl.create(64, 64);
        LuaStack* stack = benchEngine()->getLuaStack();
        L = stack->getLuaState();

        node = e2d::Node::create();
        node->retain();
        stack->pushObject(node, "cc.Node");
        lua_setglobal(L, "nodeObj");
        deep = e2d::TransitionProgressRadialCCW::create(1.0f, e2d::Scene::create());
        deep->retain();
        stack->pushObject(deep, "cc.Node");
        lua_setglobal(L, "deepObj");

        plainNode = e2d::Node::create();
        plainNode->retain();
        *static_cast<e2d::Node**>(lua_newuserdata(L, sizeof(e2d::Node*))) = plainNode;
        lua_newtable(L);
        lua_newtable(L);
        lua_pushcfunction(L, plainSetPosition);
        lua_setfield(L, -2, "setPosition");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "plainNodeObj");

        lua_newtable(L);
        lua_pushcfunction(L, plainSpriteCollect);
        lua_setfield(L, -2, "__gc");
        lua_pushcclosure(L, plainSpriteCreate, 1);
        lua_setglobal(L, "plainSprite");

        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        luaL_dostring(L, R"(
            function callSetPosition(o, n) for i = 1, n do o:setPosition(i, 2) end end
            function createSprites(n) for i = 1, n do cc.Sprite:create() end end
            function createPlainSprites(n) for i = 1, n do plainSprite() end end
        )");
    }
    void call(const char* function, const char* object, int n)
    {
        lua_getglobal(L, function);
        if (object)
            lua_getglobal(L, object);
        lua_pushinteger(L, n);
        lua_call(L, object ? 2 : 1, 0);
    }

    e2d::HeadlessGLContext gl;
    lua_State* L = nullptr;
    e2d::Node* node = nullptr;
    e2d::Node* deep = nullptr;
    e2d::Node* plainNode = nullptr;
};

GeneratedBench& generatedBench()
{
    static GeneratedBench* bench = new GeneratedBench();
    return *bench;
}

void setPositionCase(benchmark::State& state, const char* object)
{
    GeneratedBench& bench = generatedBench();
    for (auto _ : state) {
        bench.call("callSetPosition", object, kCallsPerLoop);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerLoop,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Generated_SetPosition_CApiFloor(benchmark::State& state)
{
    setPositionCase(state, "plainNodeObj");
}
void BM_Generated_SetPosition_Depth0(benchmark::State& state)
{
    setPositionCase(state, "nodeObj");
}
void BM_Generated_SetPosition_Depth4(benchmark::State& state)
{
    setPositionCase(state, "deepObj");
}
BENCHMARK(BM_Generated_SetPosition_CApiFloor);
BENCHMARK(BM_Generated_SetPosition_Depth0);
BENCHMARK(BM_Generated_SetPosition_Depth4);

constexpr int kSpritesPerLoop = 200;

// Creation, then the frame's pool release and a full collection, per sprite.
void spriteCase(benchmark::State& state, const char* function)
{
    GeneratedBench& bench = generatedBench();
    for (auto _ : state) {
        bench.call(function, nullptr, kSpritesPerLoop);
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        lua_gc(bench.L, LUA_GCCOLLECT, 0);
    }
    state.SetItemsProcessed(state.iterations() * kSpritesPerLoop);
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSpritesPerLoop,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Generated_SpriteCreateGC_CApiFloor(benchmark::State& state)
{
    spriteCase(state, "createPlainSprites");
}
void BM_Generated_SpriteCreateGC(benchmark::State& state)
{
    spriteCase(state, "createSprites");
}
BENCHMARK(BM_Generated_SpriteCreateGC_CApiFloor);
BENCHMARK(BM_Generated_SpriteCreateGC);

} // namespace
