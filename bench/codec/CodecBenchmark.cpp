// The script codec against the generated C++ classes on the same body: an
// entity-in-view record with 20 fields set and a repeated sub-message. The
// goal is within 4x of the floor, one floor per direction:
//   decode (bytes to a script table)  vs  the generated parse (bytes to a message);
//   encode (script table to bytes)    vs  the generated serialize alone (message
//                                          to bytes, the message already filled).
// The fill-and-serialize case is shown for reference only: filling the C++
// message from constants is work the script side does not do.
#include "bindings/LuaProtobufCodec.h"
#include "protocol/message.pb.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace e2d;

namespace {

void fillMonster(msg::EyeMonster* m)
{
    m->set_type(3);
    m->set_currentx(412);
    m->set_currenty(-96);
    m->set_movespeed(180);
    m->set_dir(5);
    m->set_lv(62);
    m->set_death(0);
    m->set_canrelive(1);
    m->set_runcd(1500);
    m->set_status(2);
    m->set_curfenghp(125000);
    m->set_fenghp(250000);
    m->set_id("100000234567");
    m->set_templateid("m_2031");
    m->set_curhp("85000");
    m->set_hp("120000");
    m->set_name("Stone guardian");
    m->set_group("2");
    m->set_familyid("7781");
    m->set_playerid("100000000042");
    for (int i = 0; i < 4; ++i) {
        msg::PointBuilder* p = m->add_list();
        p->set_x(410 + i);
        p->set_y(-96 - i);
    }
}

const char* const kScript = R"lua(
pb = require "protobuf.c"
assert(pb.register(SCHEMA))
NAME = "msg.EyeMonster"
function decodeOnce() return pb.decode(NAME, BYTES) end
-- The same 20 fields as the C++ side, so both write the same bytes (a decoded
-- table would also carry the unset fields that have defaults).
TABLE = {
  type = 3, currentX = 412, currentY = -96, moveSpeed = 180, dir = 5, lv = 62, death = 0, canRelive = 1,
  runCD = 1500, status = 2, curfengHp = 125000, fenghp = 250000, id = "100000234567", templateId = "m_2031",
  curHp = "85000", hp = "120000", name = "Stone guardian", group = "2", familyId = "7781",
  playerId = "100000000042",
  list = { { x = 410, y = -96 }, { x = 411, y = -97 }, { x = 412, y = -98 }, { x = 413, y = -99 } },
}
assert(pb.encode(NAME, TABLE) == BYTES, "the script table and the C++ message differ")
function encodeOnce() return pb.encode(NAME, TABLE) end
)lua";

class ScriptCodec {
public:
    ScriptCodec() : _lua(luaL_newstate())
    {
        luaL_openlibs(_lua);
        registerLuaProtobufCodec(_lua);
        std::ifstream in(E2D_PROTOCOL_DESCRIPTOR_SET, std::ios::binary);
        std::ostringstream schema;
        schema << in.rdbuf();
        setGlobal("SCHEMA", schema.str());
        msg::EyeMonster m;
        fillMonster(&m);
        setGlobal("BYTES", m.SerializeAsString());
        if (luaL_dostring(_lua, kScript) != 0) {
            std::fprintf(stderr, "bench set-up: %s\n", lua_tostring(_lua, -1));
            std::abort();
        }
    }
    ~ScriptCodec() { lua_close(_lua); }

    // Calls a global function of no arguments; aborts when it yields nothing.
    void call(const char* function)
    {
        lua_getglobal(_lua, function);
        if (lua_pcall(_lua, 0, 1, 0) != 0 || lua_isnil(_lua, -1)) {
            std::fprintf(stderr, "bench: %s failed\n", function);
            std::abort();
        }
        lua_pop(_lua, 1);
    }

    std::string getGlobal(const char* name)
    {
        lua_getglobal(_lua, name);
        size_t n = 0;
        const char* s = lua_tolstring(_lua, -1, &n);
        std::string out(s ? s : "", s ? n : 0);
        lua_pop(_lua, 1);
        return out;
    }

private:
    void setGlobal(const char* name, const std::string& bytes)
    {
        lua_pushlstring(_lua, bytes.data(), bytes.size());
        lua_setglobal(_lua, name);
    }
    lua_State* _lua;
};

std::string monsterBytes()
{
    msg::EyeMonster m;
    fillMonster(&m);
    return m.SerializeAsString();
}

// The decode floor: bytes to the generated message.
void BM_DecodeGenerated(benchmark::State& state)
{
    const std::string bytes = monsterBytes();
    msg::EyeMonster m;
    for (auto _ : state) {
        m.ParseFromString(bytes);
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeScript(benchmark::State& state)
{
    state.SetLabel("floor: BM_DecodeGenerated");
    ScriptCodec codec;
    const std::string bytes = codec.getGlobal("BYTES");
    for (auto _ : state)
        codec.call("decodeOnce");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Reference only (not a floor): the generated class filled from constants,
// then serialized.
void BM_EncodeGenerated(benchmark::State& state)
{
    msg::EyeMonster m;
    std::string out;
    for (auto _ : state) {
        m.Clear();
        fillMonster(&m);
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out);
    }
}

// The encode floor: the filled message to bytes.
void BM_SerializeGeneratedOnly(benchmark::State& state)
{
    msg::EyeMonster m;
    fillMonster(&m);
    std::string out;
    for (auto _ : state) {
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_EncodeScript(benchmark::State& state)
{
    state.SetLabel("floor: BM_SerializeGeneratedOnly");
    ScriptCodec codec;
    for (auto _ : state)
        codec.call("encodeOnce");
}

BENCHMARK(BM_DecodeGenerated);
BENCHMARK(BM_DecodeScript);
BENCHMARK(BM_SerializeGeneratedOnly);
BENCHMARK(BM_EncodeScript);
BENCHMARK(BM_EncodeGenerated);

} // namespace

BENCHMARK_MAIN();
