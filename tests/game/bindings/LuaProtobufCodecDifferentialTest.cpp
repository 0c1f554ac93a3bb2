// "protobuf.c" against the runtime's own reading and writing of the same
// bodies: random messages of several types (seeded, so failures repeat) must
// decode to tables that say what the parsed message says, encode back to the
// bytes the generated serializer writes, and corrupt bodies must be refused
// exactly when the runtime refuses them.
#include "LuaCodecHost.h"
#include "bindings/LuaMessageDecoder.h"

#include "protocol/message.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptorSet;
using google::protobuf::Message;
using google::protobuf::Reflection;

using namespace e2d;

namespace lua_protobuf_codec_differential_test {
namespace {

// 2^53, or 9007199254740992. Up to this size every integer has an exact double, the number type
// Lua uses here; beyond it the tests expect decimal text.
constexpr int64_t kExact = int64_t(1) << 53;

template <typename T> T pick(std::mt19937& rng, std::initializer_list<T> values)
{
    // The list must not be empty. Its elements are computed before the choice, so a random element
    // uses up generator output even when another one is picked.
    return values.begin()[rng() % values.size()];
}

std::string randomBytes(std::mt19937& rng)
{
    // Lengths run from 0 to 8, so empty strings come up too.
    std::string s(rng() % 9, '\0');
    for (char& c : s)
        c = static_cast<char>(pick<int>(rng, {0, 'a', 'z', 0x7f, 0x80, 0xff, static_cast<int>(rng() & 0xff)}));
    return s;
}

// Sets or adds one value of the field; edges of every range come often.
void addRandomValue(Message* m, const FieldDescriptor* f, std::mt19937& rng, int depth)
{
    // Values are set through reflection, so one routine fills generated and dynamic messages
    // alike.
    const Reflection* r = m->GetReflection();
    const bool add = f->is_repeated();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
        int32_t v = pick<int32_t>(rng, {0, 1, -1, INT32_MIN, INT32_MAX, static_cast<int32_t>(rng())});
        add ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
        // kExact is the last value expected as a number and kExact + 1 the first expected as text;
        // the negative side has its own value past the limit.
        int64_t v = pick<int64_t>(rng, {0, -1, kExact, kExact + 1, -kExact - 1, INT64_MIN, INT64_MAX,
                                        static_cast<int64_t>((uint64_t(rng()) << 32) | rng())});
        add ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
        uint32_t v = pick<uint32_t>(rng, {0, 1, UINT32_MAX, static_cast<uint32_t>(rng())});
        add ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
        uint64_t v = pick<uint64_t>(
            rng, {0, uint64_t(kExact), uint64_t(kExact) + 1, UINT64_MAX, (uint64_t(rng()) << 32) | rng()});
        add ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
        float v = pick<float>(rng, {0.0f, -0.0f, 1.5f, -3.25e10f, static_cast<float>(rng()) / 7.0f});
        add ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
        double v = pick<double>(rng, {0.0, 0.1, -1e300, static_cast<double>(rng()) / 3.0});
        add ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
        bool v = rng() & 1;
        add ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
        // An index is drawn, not a number, so only declared values occur, including negative ones
        // such as BLUE. Undeclared numbers are left to the handwritten bodies.
        const auto* v = f->enum_type()->value(static_cast<int>(rng() % f->enum_type()->value_count()));
        add ? r->AddEnum(m, f, v) : r->SetEnum(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        // Bytes fields share this C++ type with strings and keep arbitrary content in both
        // syntaxes.
        std::string v = randomBytes(rng);
        // proto3 strings must be UTF-8: keep those to ASCII.
        if (f->type() == FieldDescriptor::TYPE_STRING &&
            f->file()->syntax() == google::protobuf::FileDescriptor::SYNTAX_PROTO3)
            for (char& c : v)
                c = static_cast<char>(c & 0x7f);
        add ? r->AddString(m, f, v) : r->SetString(m, f, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
        Message* child = add ? r->AddMessage(m, f) : r->MutableMessage(m, f);
        // Starting from depth 1, children are filled at depths 1 and 2, while one created at depth
        // 3 stays empty. That bounds the size of types that refer to each other and also yields
        // empty messages.
        if (depth < 3) {
            for (int i = 0; i < child->GetDescriptor()->field_count(); ++i) {
                const FieldDescriptor* g = child->GetDescriptor()->field(i);
                // Each field has a 45 percent chance. A field of the child's own type is skipped
                // from depth 2 on; for fields that are not messages message_type() is null and
                // never matches.
                if (rng() % 100 < 45 && !(g->message_type() == child->GetDescriptor() && depth > 1)) {
                    for (int k = g->is_repeated() ? static_cast<int>(rng() % 4) : 1; k > 0; --k)
                        addRandomValue(child, g, rng, depth + 1);
                }
            }
        }
        break;
    }
    }
}

void fillRandom(Message* m, std::mt19937& rng)
{
    const Descriptor* type = m->GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* f = type->field(i);
        // Leaves out roughly half of the fields, so absent values and defaults are tested as well.
        // A chosen repeated field gets 0 to 3 elements and may still end up empty.
        if (rng() % 100 < 45)
            for (int k = f->is_repeated() ? static_cast<int>(rng() % 4) : 1; k > 0; --k)
                addRandomValue(m, f, rng, 1);
    }
}

// What a decoded table holds once encoded again: the message plus every
// explicit default it lacks, in its singular sub-messages too.
void setDefaults(Message* m)
{
    const Reflection* r = m->GetReflection();
    for (int i = 0; i < m->GetDescriptor()->field_count(); ++i) {
        const FieldDescriptor* f = m->GetDescriptor()->field(i);
        if (f->is_repeated()) {
            // Each element decodes to its own table and gains defaults there, so every element has
            // to be completed too.
            if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
                for (int k = 0; k < r->FieldSize(*m, f); ++k)
                    setDefaults(r->MutableRepeatedMessage(m, f, k));
            continue;
        }
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            // MutableMessage would create an absent child. Besides changing the bytes, that would
            // never end for t.Node, whose child is another t.Node.
            if (r->HasField(*m, f))
                setDefaults(r->MutableMessage(m, f));
            continue;
        }
        // Only defaults written in the schema count, not the implicit zero. A field that was set
        // keeps its value, while an unset dflInt becomes -7.
        if (!f->has_default_value() || r->HasField(*m, f))
            continue;
        // Setting a field to its default still marks it as present, so the serializer writes it
        // out as the codec does for the decoded table.
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            r->SetInt32(m, f, f->default_value_int32());
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            r->SetInt64(m, f, f->default_value_int64());
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            r->SetUInt32(m, f, f->default_value_uint32());
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            r->SetUInt64(m, f, f->default_value_uint64());
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            r->SetFloat(m, f, f->default_value_float());
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            r->SetDouble(m, f, f->default_value_double());
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            r->SetBool(m, f, f->default_value_bool());
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            r->SetEnum(m, f, f->default_value_enum());
            break;
        case FieldDescriptor::CPPTYPE_STRING:
            r->SetString(m, f, f->default_value_string());
            break;
        // Messages were dealt with above; the case only completes the switch.
        case FieldDescriptor::CPPTYPE_MESSAGE:
            break;
        }
    }
}

// The value at the top of the stack against the message's value.
std::string compareValue(lua_State* L, const Message& m, const FieldDescriptor* f, int k, const std::string& path);

// The table at `index` against the message: every set field (and every
// unset one with an explicit default) present with its value, nothing else.
std::string compareTable(lua_State* L, int index, const Message& m, const std::string& path)
{
    // The index must be an absolute stack position. The code below pushes values, after which a
    // relative index such as -1 would point at something else.
    if (lua_type(L, index) != LUA_TTABLE)
        return path + ": not a table";
    const Reflection* r = m.GetReflection();
    int expectedKeys = 0;
    for (int i = 0; i < m.GetDescriptor()->field_count(); ++i) {
        const FieldDescriptor* f = m.GetDescriptor()->field(i);
        // The path grows with each level, so a mismatch is reported as, for example,
        // t.AllKinds.inner.a.
        const std::string at = path + "." + f->name();
        lua_getfield(L, index, f->name().c_str());
        const int value = lua_gettop(L);
        std::string problem;
        if (f->is_repeated()) {
            const int n = r->FieldSize(m, f);
            if (n == 0) {
                // An empty repeated field must be missing from the table; an empty array in its
                // place is a mismatch.
                if (!lua_isnil(L, value))
                    problem = at + ": expected absent";
            } else if (lua_type(L, value) != LUA_TTABLE || static_cast<int>(lua_objlen(L, value)) != n) {
                problem = at + ": expected an array of " + std::to_string(n);
            } else {
                ++expectedKeys;
                for (int k = 0; k < n && problem.empty(); ++k) {
                    // Lua arrays start at 1, so element k of the message is entry k + 1, and the
                    // path shows the Lua position.
                    lua_rawgeti(L, value, k + 1);
                    problem = compareValue(L, m, f, k, at + "[" + std::to_string(k + 1) + "]");
                    lua_pop(L, 1);
                }
            }
        } else if (r->HasField(m, f) || (f->has_default_value() && f->containing_oneof() == nullptr)) {
            // An unset field with a default is expected as well, and its getter returns that
            // default, so one comparison serves both. Members of a oneof are excepted: unset, they
            // must be absent even with a default.
            ++expectedKeys;
            problem = compareValue(L, m, f, -1, at);
        } else if (!lua_isnil(L, value)) {
            problem = at + ": expected absent";
        }
        // Drops the field's value and anything above it, so the stack is back at its starting
        // height whether or not the comparison succeeded.
        lua_settop(L, value - 1);
        if (!problem.empty())
            return problem;
    }
    // The loop above asks only for known names; counting the keys is what reveals an extra entry
    // in the table.
    int keys = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // Only the value is popped, because lua_next needs the key to find the following entry.
        lua_pop(L, 1);
        ++keys;
    }
    return keys == expectedKeys
               ? ""
               : path + ": " + std::to_string(keys) + " keys, expected " + std::to_string(expectedKeys);
}

std::string compareValue(lua_State* L, const Message& m, const FieldDescriptor* f, int k, const std::string& path)
{
    const Reflection* r = m.GetReflection();
    // A negative k stands for a singular field; from 0 on it is the element of a repeated one.
    const bool rep = k >= 0;
    auto number = [&](double expected) {
        // The type is checked first because lua_tonumber would also accept a string such as "5",
        // hiding a value decoded to the wrong type.
        return lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == expected ? "" : path + ": number differs";
    };
    // Picks the expected form of a 64-bit value: 5 must be the number 5, but INT64_MAX must be the
    // string "9223372036854775807", since a double would round it.
    auto wide = [&](bool exact, double asNumber, const std::string& asText) -> std::string {
        if (exact)
            return number(asNumber);
        size_t n = 0;
        const char* s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
        return s != nullptr && std::string(s, n) == asText ? "" : path + ": expected the text " + asText;
    };
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        // Every 32-bit integer fits a double exactly, so plain equality is enough here.
        return number(rep ? r->GetRepeatedInt32(m, f, k) : r->GetInt32(m, f));
    case FieldDescriptor::CPPTYPE_UINT32:
        return number(rep ? r->GetRepeatedUInt32(m, f, k) : r->GetUInt32(m, f));
    case FieldDescriptor::CPPTYPE_FLOAT:
        // Widening a float to double loses nothing, so the Lua number must equal it without a
        // tolerance.
        return number(rep ? r->GetRepeatedFloat(m, f, k) : r->GetFloat(m, f));
    case FieldDescriptor::CPPTYPE_DOUBLE:
        return number(rep ? r->GetRepeatedDouble(m, f, k) : r->GetDouble(m, f));
    case FieldDescriptor::CPPTYPE_ENUM:
        // Enums are compared by number, which also works for a proto3 value that has no name.
        return number(rep ? r->GetRepeatedEnumValue(m, f, k) : r->GetEnumValue(m, f));
    case FieldDescriptor::CPPTYPE_INT64: {
        const int64_t v = rep ? r->GetRepeatedInt64(m, f, k) : r->GetInt64(m, f);
        // The limits are inclusive on both sides, so 2^53 and -2^53 are still numbers.
        return wide(v >= -kExact && v <= kExact, static_cast<double>(v), std::to_string(v));
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
        const uint64_t v = rep ? r->GetRepeatedUInt64(m, f, k) : r->GetUInt64(m, f);
        return wide(v <= uint64_t(kExact), static_cast<double>(v), std::to_string(v));
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
        const bool v = rep ? r->GetRepeatedBool(m, f, k) : r->GetBool(m, f);
        // lua_toboolean treats numbers and strings as true, so the type has to be checked as well.
        return lua_type(L, -1) == LUA_TBOOLEAN && (lua_toboolean(L, -1) != 0) == v ? "" : path + ": boolean differs";
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        const std::string v = rep ? r->GetRepeatedString(m, f, k) : r->GetString(m, f);
        size_t n = 0;
        const char* s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
        return s != nullptr && std::string(s, n) == v ? "" : path + ": string differs";
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        // The sub-table is on top, and its absolute position is passed because the nested
        // comparison pushes values of its own.
        return compareTable(L, lua_gettop(L), rep ? r->GetRepeatedMessage(m, f, k) : r->GetMessage(m, f), path);
    }
    return path + ": unknown type";
}

// The runtime's verdict on a body, with the limits the codec promises.
bool runtimeParses(const std::string& bytes, Message* out)
{
    // Refused bodies are expected in large numbers, and the runtime would otherwise log its
    // parsing errors for them.
    google::protobuf::LogSilencer quiet;
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
    // Must match the codec's nesting limit; the handwritten bodies with 64 and 65 levels lie at it
    // and just past it.
    in.SetRecursionLimit(64);
    out->Clear();
    // The partial form does not fail over missing required fields. The second check is needed
    // because parsing can stop without an error at an end-group tag before the input is used up.
    return out->MergePartialFromCodedStream(&in) && in.ConsumedEntireMessage();
}

// Run twice: with the decoder's stack slots as usual, and with every level
// read straight into its table.
class LuaProtobufCodecDifferential : public ::testing::TestWithParam<int> {
protected:
    // The budget is set through a static call and outlasts the fixture, so the normal value is put
    // back for later tests.
    void TearDown() override { e2d::LuaMessageDecoder::setSlotBudget(e2d::LuaMessageDecoder::kSlotBudget); }
    void SetUp() override
    {
        // Chosen before any decoding, so the whole test runs with the budget under test.
        e2d::LuaMessageDecoder::setSlotBudget(GetParam());
        const std::string kinds = makeAllKindsDescriptorSet(), open = makeProto3DescriptorSet();
        for (const std::string* bytes : {&kinds, &open}) {
            FileDescriptorSet set;
            ASSERT_TRUE(set.ParseFromString(*bytes));
            // The test's own types have to be in the pool before make() can find them; each set
            // holds exactly one file.
            ASSERT_NE(_pool.BuildFile(set.file(0)), nullptr);
        }
        _host.setString("GAME_SCHEMA", readGameDescriptorSet());
        _host.setString("KINDS_SCHEMA", kinds);
        _host.setString("OPEN_SCHEMA", open);
        // The chunk leaves the module in the global "pb", where call() looks it up. A failed
        // registration comes back as error text and ends the setup.
        ASSERT_EQ(
            _host.run("pb = require 'protobuf.c' assert(pb.register(GAME_SCHEMA)) assert(pb.register(KINDS_SCHEMA))"
                      " assert(pb.register(OPEN_SCHEMA))"),
            "");
    }

    // A fresh message of the named type: generated classes for the game
    // schema, dynamic ones for the test's own.
    std::unique_ptr<Message> make(const std::string& name)
    {
        // The generated pool is asked first, then the test's own. A name unknown to both gives
        // null.
        const Descriptor* type = DescriptorPool::generated_pool()->FindMessageTypeByName(name);
        if (type != nullptr)
            return std::unique_ptr<Message>(
                google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        type = _pool.FindMessageTypeByName(name);
        return type != nullptr ? std::unique_ptr<Message>(_factory.GetPrototype(type)->New()) : nullptr;
    }

    // Calls pb.<function>(name, argument at the top); leaves the result (or
    // nil) on the stack.
    void call(const char* function, const std::string& name)
    {
        lua_State* L = _host.state();
        // The stack goes from argument to argument, function, name, argument. Removing the lowest
        // copy then leaves function, name, argument as lua_pcall needs them, so the caller's
        // argument is consumed.
        lua_getglobal(L, "pb");
        lua_getfield(L, -1, function);
        lua_remove(L, -2);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -3);
        lua_remove(L, -4);
        // A refused body has to come back as nil; a Lua error raised by the codec fails this
        // assertion.
        ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0);
    }

    // The factory builds on the pool and so is declared after it: members are destroyed in reverse
    // order, and the factory goes first.
    DescriptorPool _pool;
    DynamicMessageFactory _factory{&_pool};
    LuaCodecHost _host;
};

// The "msg." types come from the generated game schema, the last two from the descriptors built
// for these tests, so both kinds of message and both syntaxes are covered.
const char* const kTypes[] = {"msg.EyeMonster",        "msg.EyePlayer",    "msg.LoginInitResp",
                              "msg.ShenMoFightReward", "msg.SkillBuilder", "msg.ResultResp",
                              "msg.BeautyBuilder",     "t.AllKinds",       "p3.Open"};

TEST_P(LuaProtobufCodecDifferential, TablesAndBytesAgreeWithTheRuntime)
{
    lua_State* L = _host.state();
    for (const char* name : kTypes) {
        for (uint32_t seed = 1; seed <= 25; ++seed) {
            // A new generator for each case lets a failing type and seed be repeated without
            // running the ones before it.
            std::mt19937 rng(seed);
            std::unique_ptr<Message> m = make(name), second = make(name), merged = make(name);
            ASSERT_NE(m, nullptr) << name;
            fillRandom(m.get(), rng);
            // Continues with the same generator, so the second message differs from the first but
            // is still fixed by the seed.
            fillRandom(second.get(), rng);
            const std::string bytes = m->SerializeAsString();
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));

            lua_pushlstring(L, bytes.data(), bytes.size());
            call("decode", name);
            // An assertion, not an expectation, because the table left on the stack is the
            // argument of the encode call that follows.
            ASSERT_EQ(compareTable(L, lua_gettop(L), *m, name), "");
            call("encode", name);
            ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
            size_t n = 0;
            const char* encoded = lua_tolstring(L, -1, &n);
            // Has to wait until the table was compared with the message as sent. Decoding filled
            // in the defaults, so the encoded bytes contain them and the expected message must
            // gain them too.
            setDefaults(m.get());
            // The encoded pointer is valid only while its string is on the stack, so it is copied
            // before the pop.
            EXPECT_EQ(std::string(encoded, n), m->SerializeAsString());
            lua_pop(L, 1);

            // Two bodies one after the other read as one merged message: repeated
            // fields append, singular messages merge, the last scalar wins.
            const std::string both = bytes + second->SerializeAsString();
            // The runtime's own merge of the joined bytes is the reference, so the merge rules are
            // not repeated in the test.
            ASSERT_TRUE(runtimeParses(both, merged.get()));
            lua_pushlstring(L, both.data(), both.size());
            call("decode", name);
            EXPECT_EQ(compareTable(L, lua_gettop(L), *merged, name), "");
            lua_pop(L, 1);
        }
    }
}

TEST_P(LuaProtobufCodecDifferential, CorruptBodiesAreRefusedExactlyWhenTheRuntimeRefusesThem)
{
    lua_State* L = _host.state();
    int refused = 0, accepted = 0;
    for (const char* name : kTypes) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            std::mt19937 rng(seed * 7919);
            std::unique_ptr<Message> m = make(name), parsed = make(name);
            fillRandom(m.get(), rng);
            std::string bytes = m->SerializeAsString();
            // A few damages at random places: cut short, a byte changed, one added.
            for (int d = 1 + static_cast<int>(rng() % 3); d > 0 && !bytes.empty(); --d) {
                // Each pass draws from the current length. Cutting at 0 empties the body, and the
                // loop then ends early because no position is left.
                const size_t at = rng() % bytes.size();
                switch (rng() % 3) {
                case 0:
                    bytes.resize(at);
                    break;
                case 1:
                    // Bytes with the high bit set can leave a varint unfinished. Read as tags,
                    // 0x0b, 0x0c and 0x0f mean field 1 with a group start, a group end and the
                    // invalid wire type 7.
                    bytes[at] = static_cast<char>(
                        pick<int>(rng, {0, 0x80, 0xff, 0x0b, 0x0c, 0x0f, static_cast<int>(rng() & 0xff)}));
                    break;
                default:
                    // An added byte shifts everything after it, so lengths written earlier may no
                    // longer match their content.
                    bytes.insert(at, 1, static_cast<char>(rng() & 0xff));
                    break;
                }
            }
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const bool runtime = runtimeParses(bytes, parsed.get());
            lua_pushlstring(L, bytes.data(), bytes.size());
            call("decode", name);
            // Damage can leave a body valid, so the runtime decides what is expected: a table when
            // it parses, something else when it does not.
            ASSERT_EQ(lua_type(L, -1) == LUA_TTABLE, runtime);
            if (runtime) {
                // Compared only for accepted bodies, since a failed parse may leave the message
                // half filled.
                EXPECT_EQ(compareTable(L, lua_gettop(L), *parsed, name), "");
            }
            lua_pop(L, 1);
            (runtime ? accepted : refused) += 1;
        }
    }
    // Both outcomes must be well represented for the comparison to mean much.
    EXPECT_GT(refused, 50);
    // Nine types with 60 seeds give 540 bodies, of which more than 50 must fall on each side.
    EXPECT_GT(accepted, 50);
}

// Bodies written by hand for what random messages rarely produce.
TEST_P(LuaProtobufCodecDifferential, HandWrittenBodiesAgreeWithTheRuntime)
{
    struct Case {
        const char* what;
        const char* type;
        // Each body is built with an explicit length, because many contain zero bytes that would
        // otherwise end the string early.
        std::string body;
    };
    // Wraps from the inside out. Each level adds the tag 0x0a, field 1 with a length, and the size
    // of what it encloses: one level is 0a 00, two are 0a 02 0a 00.
    auto nest = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i) {
            std::string length;
            // Writes the length as a varint, seven bits at a time with the high bit meaning more
            // follows. Sizes below 128, zero included, take one byte; the 65th level encloses 128
            // bytes and needs 80 01.
            for (size_t v = body.size();; v >>= 7) {
                length += static_cast<char>((v & 0x7f) | (v >= 0x80 ? 0x80 : 0));
                if (v < 0x80)
                    break;
            }
            body = "\x0a" + length + body;
        }
        return body;
    };
    const Case cases[] = {
        {"packed and unpacked runs of one field", "msg.SkillBuilder",
         std::string("\x10\x01\x12\x02\x05\x06\x10\x7f", 8)},
        {"empty packed run", "msg.SkillBuilder", std::string("\x12\x00", 2)},
        {"packed run cut inside a value", "msg.SkillBuilder", std::string("\x12\x01\x80", 3)},
        {"unknown varint, fixed and length fields", "msg.ResultResp",
         std::string("\x50\x01\x59\1\2\3\4\5\6\7\x08\x62\x01x\x6d\1\2\3\4", 19)},
        {"unknown group with a nested group", "msg.ResultResp", std::string("\x53\x5b\x08\x01\x5c\x54\x12\x01z", 9)},
        {"group closed by another number", "msg.ResultResp", std::string("\x53\x5c", 2)},
        {"stray end of group", "msg.ResultResp", std::string("\x54", 1)},
        {"field number zero", "msg.ResultResp", std::string("\x02\x00", 2)},
        {"known field with the wrong wire type", "msg.IntStrMsg", std::string("\x0d\x01\x00\x00\x00\x12\x01s", 8)},
        {"unknown enum values, single and packed", "t.AllKinds",
         std::string("\x80\x01\x05\xb2\x01\x03\x01\x07\x00", 9)},
        {"negative enum value", "t.AllKinds", std::string("\x80\x01\xfd\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)},
        {"singular message twice", "t.AllKinds", std::string("\x8a\x01\x02\x08\x01\x8a\x01\x03\x12\x01q", 11)},
        {"eleven-byte varint", "msg.IntStrMsg", std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)},
        {"ten-byte varint with high bits", "msg.IntStrMsg",
         std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 11)},
        {"six-byte length", "msg.IntStrMsg", std::string("\x12\x81\x80\x80\x80\x80\x00x", 8)},
        {"proto3 zeros read as unset, the last value wins", "p3.Open",
         std::string("\x08\x05\x08\x00\x20\x00\x2a\x00\x50\x00", 10)},
        {"proto3 open enum keeps unknown values", "p3.Open", std::string("\x30\x09\x42\x02\x03\x07\x40\x08", 8)},
        {"proto3 string that is not UTF-8", "p3.Open", std::string("\x2a\x02\xc3\x28", 4)},
        {"proto3 unpacked run of a packed field", "p3.Open", std::string("\x38\x01\x38\x02\x3a\x01\x03", 7)},
        {"64 nested messages", "t.Node", nest(64)},
        {"65 nested messages", "t.Node", nest(65)},
    };
    lua_State* L = _host.state();
    for (const Case& c : cases) {
        std::unique_ptr<Message> parsed = make(c.type);
        const bool runtime = runtimeParses(c.body, parsed.get());
        lua_pushlstring(L, c.body.data(), c.body.size());
        call("decode", c.type);
        // An expectation lets the remaining cases run after a mismatch, and the text names the
        // case that failed.
        EXPECT_EQ(lua_type(L, -1) == LUA_TTABLE, runtime) << c.what;
        // Execution continues after a failed expectation, so the type is tested again before the
        // result is treated as a table.
        if (runtime && lua_type(L, -1) == LUA_TTABLE) {
            EXPECT_EQ(compareTable(L, lua_gettop(L), *parsed, c.type), "") << c.what;
        }
        // Removes the table or nil, so every case starts with the same stack height.
        lua_pop(L, 1);
    }
}

// Runs every test above with the usual slot budget and again with 0, so both ways of decoding must
// give the same results.
INSTANTIATE_TEST_SUITE_P(SlotBudgets, LuaProtobufCodecDifferential,
                         ::testing::Values(e2d::LuaMessageDecoder::kSlotBudget, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Readable suffixes replace the parameter's index in test names, so a
                             // failure shows which way of decoding was in use.
                             return info.param == 0 ? std::string("IntoTables") : std::string("InSlots");
                         });

} // namespace
} // namespace lua_protobuf_codec_differential_test
