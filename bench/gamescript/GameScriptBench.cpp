// A received packet of 100 fields read field by field: by a script through
// the byte array's bindings, against the same reads made natively on the
// same array (the floor). The fields cycle through the widths a game packet
// mixes: i32, u16, u8, i16, u32, then a 4-byte float.

#include "base/ScriptEngineManager.h"
#include "bindings/LuaGameModule.h"
#include "connection/MyByteArray.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

// The writer and the native reader step by six up to this bound, so i runs 0, 6, ... 96. The
// script repeats the bound as a literal 99, so a change here must be made there too.
constexpr int kFields = 100;

std::unique_ptr<e2d::MyByteArray> makePacket()
{
    // A round of six writes takes 4 + 2 + 1 + 2 + 4 + 4 = 17 bytes, so the 17 rounds come to 289
    // bytes, well under the 1024 given to create.
    std::unique_ptr<e2d::MyByteArray> a(e2d::MyByteArray::create(1024));
    for (int i = 0; i < kFields; i += 6) {
        a->writeInt(i * 1000);
        a->writeUShort(static_cast<uint16_t>(i));
        a->writeUByte(static_cast<uint8_t>(i));
        // Negative from the second round on, so a reader that took this field as unsigned would
        // get a different sum.
        a->writeShort(static_cast<int16_t>(-i));
        a->writeUInt(static_cast<uint32_t>(i) * 7u);
        a->writeFloat(static_cast<float>(i) * 0.5f);
    }
    return a;
}

double readNatively(e2d::MyByteArray& a)
{
    // The same packet is read again on each iteration, so the position has to go back to the
    // start. The reads below must keep makePacket's order and widths.
    a.setPos(0);
    double sum = 0;
    for (int i = 0; i < kFields; i += 6) {
        // If the fields come back as written, a round adds 1008.5 * i, and the whole sum is
        // 822936. Each partial sum is exact in a double.
        sum += a.readInt();
        sum += a.readUShort();
        sum += a.readUByte();
        sum += a.readShort();
        sum += a.readUInt();
        sum += a.readFloat();
    }
    return sum;
}

// The chunk returns a function, so it is compiled once and the loop pays for calls alone. An
// inclusive limit of 99 with step 6 ends at 96, as the native loop does.
const char* const kScriptReader = R"(
return function(a)
  a:setPos(0)
  local sum = 0
  for i = 0, 99, 6 do
    sum = sum + a:readInt()
    sum = sum + a:readUShort()
    sum = sum + a:readUByte()
    sum = sum + a:readShort()
    sum = sum + a:readUInt()
    sum = sum + a:readFloat()
  end
  return sum
end
)";

void BM_NativePacketRead(benchmark::State& state)
{
    auto packet = makePacket();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readNatively(*packet));
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_NativePacketRead);

void BM_ScriptPacketRead(benchmark::State& state)
{
    state.SetLabel("floor: BM_NativePacketRead");
    e2d::LuaEngine* engine = e2d::LuaEngine::getInstance();
    e2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The reader looks its method names up when it is called, so the bindings must be registered
    // before the first call.
    e2d::register_all_e2d_tervault(L);
    e2d::register_all_e2d_tervault_manual(L);
    auto packet = makePacket();
    if (luaL_dostring(L, kScriptReader) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    // luaL_dostring left the reader function on top. Its absolute index stays valid while values
    // are pushed above it.
    const int reader = lua_gettop(L);
    const double expected = readNatively(*packet);
    for (auto _ : state) {
        // lua_call consumes the function and its argument, so a copy is called and the original
        // stays for the next pass.
        lua_pushvalue(L, reader);
        // Pushes a raw pointer, so packet must stay alive for as long as the script uses it. The
        // push is part of the timed work.
        e2d::pushUserType(L, packet.get(), "MyByteArray");
        lua_call(L, 1, 1);
        // Exact comparison is fine here, as both sides add the same exactly representable values
        // in the same order.
        if (lua_tonumber(L, -1) != expected) {
            state.SkipWithError("the script read other values");
            break;
        }
        lua_pop(L, 1);
    }
    // Drops the reader and, after a break, the result still above it, leaving the shared Lua state
    // at its former height.
    lua_settop(L, reader - 1);
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_ScriptPacketRead);

} // namespace
