// "protobuf.c" as scripts use it: round trips, agreement with the generated
// classes, and refusal of bad input without script errors.
#include "LuaCodecHost.h"

#include "protocol/message.pb.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace lua_protobuf_codec_test {
namespace {

// Lua prelude that defines globals, so later chunks run in the same host can call them. same()
// walks both tables: the first loop finds missing or different values, the second finds keys only
// b has, and NaN counts as equal to NaN. refused() takes the expected text first so that a codec
// call can stand last in the argument list and expand into its two results, value and error. Its
// find is plain, so brackets in texts like 'list[33].y' are matched literally. Error level 0 keeps
// script positions out of the messages.
const char* const kLuaHelpers = R"lua(
pb = require "protobuf.c"
function same(a, b, path)
  path = path or "value"
  if type(a) ~= type(b) then error(path .. ": " .. type(a) .. " vs " .. type(b), 0) end
  if type(a) ~= "table" then
    if a ~= b and not (a ~= a and b ~= b) then error(path .. ": " .. tostring(a) .. " vs " .. tostring(b), 0) end
    return
  end
  for k, v in pairs(a) do same(v, b[k], path .. "." .. tostring(k)) end
  for k, v in pairs(b) do if a[k] == nil then error(path .. "." .. tostring(k) .. " only on the right", 0) end end
end
function refused(expected, value, err)
  if value ~= nil then error("expected a refusal containing '" .. expected .. "', got a value", 0) end
  if type(err) ~= "string" or not err:find(expected, 1, true) then
    error("error text '" .. tostring(err) .. "' lacks '" .. expected .. "'", 0)
  end
end
)lua";

class LuaProtobufCodec : public ::testing::Test {
protected:
    // Order matters: the helper chunk sets the global pb that the registering chunk uses, and both
    // schema strings must be globals by then. An empty string from run() means the script finished
    // without an error; a fatal failure here keeps the test body from running.
    void SetUp() override
    {
        host.setString("GAME_SCHEMA", readGameDescriptorSet());
        host.setString("KINDS_SCHEMA", makeAllKindsDescriptorSet());
        ASSERT_EQ(host.run(kLuaHelpers), "");
        ASSERT_EQ(host.run("assert(pb.register(GAME_SCHEMA)) assert(pb.register(KINDS_SCHEMA))"), "");
    }
    // One host per test, so schemas registered and globals set by one test do not reach the next.
    LuaCodecHost host;
};

TEST_F(LuaProtobufCodec, EveryFieldKindRoundTrips)
{
    // The values sit on limits: -9007199254740993 is -(2^53 + 1), which a double cannot hold, so
    // it travels as text, while s64 = -2^53 is exact and comes back as a number. fl is 1.5 because
    // a value such as 0.1 would change when narrowed to float. The strings hold a zero byte and a
    // byte that is not valid UTF-8. The two defaulted fields are added to t only after encoding,
    // to match what decode fills in.
    EXPECT_EQ(host.run(R"lua(
    local t = {
      i32 = -2147483648, i64 = "-9007199254740993", u32 = 4294967295, u64 = "18446744073709551615",
      s32 = -5, s64 = -9007199254740992, f32 = 4000000000, f64 = 12345678901, sf32 = -1, sf64 = -2,
      fl = 1.5, db = 0.1, b = false, str = "a\0b\255", raw = "\0\1\2", colour = -3,
      inner = { a = 1, s = "" },
      ints = { 1, -1, 2147483647 }, packed = { 0, -1, 9007199254740992 }, strs = { "", "x\0" },
      inners = { {}, { a = 2 }, { s = "deep" } }, colours = { 1, 0, -3 }, bools = { true, false },
      doubles = { 1e300, -0.5 },
      dflInt = 3, dflStr = "set",
    }
    local bytes = assert(pb.encode("t.AllKinds", t))
    local back = assert(pb.decode("t.AllKinds", bytes))
    -- Fields with an explicit default appear even when unset.
    t.dflColour = -3; t.dflBool = true
    same(t, back)
    assert(pb.encode("t.AllKinds", back) == pb.encode("t.AllKinds", t), "re-encoding changed the bytes")
    -- Exact doubles come back as numbers, larger 64-bit values as text.
    assert(back.s64 == -9007199254740992 and back.i64 == "-9007199254740993")
    -- Enum values may be given by name.
    same(assert(pb.decode("t.AllKinds", assert(pb.encode("t.AllKinds", { colour = "GREEN" })))).colour, 1)
  )lua"),
              "");
}

TEST_F(LuaProtobufCodec, UnsetFieldsAreAbsentUnlessTheyHaveADefault)
{
    // Empty input is a valid message with no field set, so whatever appears in these tables comes
    // from the schema's defaults. A default of 0, as in count, is filled in like any other. 64-bit
    // defaults can be text or a number, depending on the field's type: hp is the string "-1", lv
    // the number -1.
    EXPECT_EQ(host.run(R"lua(
    same(assert(pb.decode("t.AllKinds", "")), { dflInt = -7, dflStr = "-1", dflColour = -3, dflBool = true })
    same(assert(pb.decode("msg.IntStrMsg", "")), {})
    local beauty = assert(pb.decode("msg.BeautyBuilder", ""))
    assert(beauty.hp == "-1" and beauty.attackSpeed == -1 and beauty.lv == -1, "string, float and int defaults")
    assert(assert(pb.decode("msg.RebirthResp", "")).count == 0)
    -- Empty arrays are not written, so they come back absent.
    same(assert(pb.decode("msg.SkillBuilder", assert(pb.encode("msg.SkillBuilder", { list = {} })))), {})
  )lua"),
              "");
}

// Leaves fenghp unset on purpose: the test below expects decode to supply its default of -1 and
// compares bytes with a table that omits it.
msg::EyeMonster makeMonster()
{
    msg::EyeMonster m;
    m.set_type(2);
    m.set_currentx(-31);
    m.set_currenty(77);
    m.set_canrelive(1);
    // Above 2^32, so the value is lost if anything on the way handles it as 32 bits.
    m.set_curfenghp(5000000000LL);
    // The explicit length is needed: without it the string would end at the zero byte and the id
    // would be just "mon".
    m.set_id("mon\0ster", 8);
    m.add_pars("a");
    // An empty string is still an element of a repeated field, so it must come back as the second
    // entry.
    m.add_pars("");
    for (int i = 0; i < 3; ++i) {
        msg::PointBuilder* p = m.add_list();
        p->set_x(i);
        // For i = 0 both coordinates are set to zero explicitly, which is not the same as unset:
        // the script expects { x = 0, y = 0 }.
        p->set_y(-i);
    }
    return m;
}

TEST_F(LuaProtobufCodec, ReadsAndWritesWhatTheGeneratedClassesDo)
{
    const msg::EyeMonster monster = makeMonster();
    // The script encodes twice for different checks. ROUND comes from a handwritten table without
    // fenghp and can be compared byte for byte; WITH_DEFAULTS comes from the decoded table, which
    // now carries fenghp, so its bytes differ and it is parsed instead.
    host.setString("MONSTER", monster.SerializeAsString());
    ASSERT_EQ(host.run(R"lua(
    local m = assert(pb.decode("msg.EyeMonster", MONSTER))
    assert(m.type == 2 and m.currentX == -31 and m.currentY == 77 and m.canRelive == 1)
    assert(m.curfengHp == 5000000000 and m.fenghp == -1 and m.id == "mon\0ster")
    same(m.pars, { "a", "" })
    same(m.list, { { x = 0, y = 0 }, { x = 1, y = -1 }, { x = 2, y = -2 } })
    assert(pb.encode("msg.EyeMonster", m) ~= nil)
    ROUND = assert(pb.encode("msg.EyeMonster", {
      type = 2, currentX = -31, currentY = 77, canRelive = 1, curfengHp = 5000000000, id = "mon\0ster",
      pars = { "a", "" }, list = { { x = 0, y = 0 }, { x = 1, y = -1 }, { x = 2, y = -2 } } }))
    -- A defaulted field that decode filled in is written back out.
    WITH_DEFAULTS = assert(pb.encode("msg.EyeMonster", m))
  )lua"),
              "");
    EXPECT_EQ(host.getString("ROUND"), monster.SerializeAsString());

    msg::EyeMonster parsed;
    ASSERT_TRUE(parsed.ParseFromString(host.getString("WITH_DEFAULTS")));
    // The original monster never set this field; it is present now because decode put the default
    // into the table and encode wrote it like any other value.
    EXPECT_TRUE(parsed.has_fenghp());
    EXPECT_EQ(parsed.fenghp(), -1);
    EXPECT_EQ(parsed.id(), std::string("mon\0ster", 8));
    ASSERT_EQ(parsed.list_size(), 3);
    EXPECT_EQ(parsed.list(2).y(), -2);

    // An enum value the schema does not know stays out of the table.
    host.setString("BAD_ENUM", std::string("\x08\x05\x12\x02ok", 6));
    // The bytes are tag 0x08 (field 1, varint) with value 5, then tag 0x12 (field 2,
    // length-delimited) with length 2 and "ok". Decoding still succeeds and keeps the field after
    // the unknown value.
    EXPECT_EQ(host.run("same(assert(pb.decode('msg.ResultResp', BAD_ENUM)), { message = 'ok' })"), "");
}

// Runs of small records are read and written in batches of 16: lengths
// around and past the batch size, interleaved with other fields.
TEST_F(LuaProtobufCodec, LongRunsOfSmallRecordsRoundTrip)
{
    msg::EyeMonster m;
    // 40 points make two batches of 16 and a rest of 8. Each third point has no y, so records of
    // different shape mix within a batch: list[16] (i = 15) has none, list[17] (i = 16) has -16.
    for (int i = 0; i < 40; ++i) {
        msg::PointBuilder* p = m.add_list();
        p->set_x(i);
        if (i % 3 != 0)
            p->set_y(-i);
    }
    const std::string list = m.SerializeAsString();
    // The same points again after another field: the array grows on.
    msg::EyeMonster more;
    more.set_type(9);
    // 17 is one more than a batch. Joined to the first 40 they give 57 entries: list[41].x is 100
    // and list[57].x is 116.
    for (int i = 0; i < 17; ++i)
        more.add_list()->set_x(100 + i);
    host.setString("LONG", list);
    // Joining two serialized messages is the same as merging them, and merging appends repeated
    // fields.
    host.setString("SPLIT", list + more.SerializeAsString());
    // The re-encoded table holds only the list, since the fully decoded one would also write
    // defaults and the bytes would differ. The bad entries lie past the first batch: 33 opens the
    // third, 20 is inside the second, so the index in the error must count from the start of the
    // array. y is cleared before z is set, so that the second refusal can only come from z.
    ASSERT_EQ(host.run(R"lua(
    local t = assert(pb.decode("msg.EyeMonster", LONG))
    assert(#t.list == 40 and t.list[40].x == 39 and t.list[40].y == nil and t.list[39].y == -38 and t.list[16].y == nil and t.list[17].y == -16)
    local plain = { list = t.list }
    ROUND = assert(pb.encode("msg.EyeMonster", plain))
    local split = assert(pb.decode("msg.EyeMonster", SPLIT))
    assert(#split.list == 57 and split.list[41].x == 100 and split.list[57].x == 116 and split.type == 9)
    local bad = { list = {} }
    for i = 1, 40 do bad.list[i] = { x = i } end
    bad.list[33].y = "no"
    refused("field 'list[33].y': expected an integer, got string", pb.encode("msg.EyeMonster", bad))
    bad.list[33].y = nil
    bad.list[20].z = 1
    refused("field 'list[20]': no field 'z' in msg.PointBuilder", pb.encode("msg.EyeMonster", bad))
  )lua"),
              "");
    // Equality also proves that points without y were written without it, not with a zero.
    EXPECT_EQ(host.getString("ROUND"), list);
}

TEST_F(LuaProtobufCodec, RefusesBadInputWithAnErrorText)
{
    struct Case {
        // A Lua expression that yields value and error. Backslashes are doubled in the table so
        // that Lua, not C++, reads the escapes.
        const char* call;
        // A part of the error text. It is pasted between double quotes in the script, so it must
        // hold no double quote or backslash.
        const char* expected;
    };
    // Numbers lie just past a limit: 2^31, 2^63, 2^64 as text, 16 MiB plus one byte. In the
    // corrupt inputs, '\18\5ab' announces 5 bytes but has 2, '\18\255\255\255\255\15' announces
    // 4294967295, eleven 255 bytes exceed the ten a varint may take, '\15' carries wire type 7,
    // which does not exist, and '\11\8\1' opens a group that never ends. An empty descriptor set
    // parses but lists no file, hence its own text.
    const Case cases[] = {
        {"pb.decode('msg.Nope', '')", "unknown message 'msg.Nope'"},
        {"pb.encode('Nope', {})", "unknown message 'Nope'"},
        {"pb.decode(nil, '')", "message name must be a string"},
        {"pb.decode('msg.IntStrMsg', 5)", "bytes must be a string, got number"},
        {"pb.encode('msg.IntStrMsg', 'x')", "expected a table, got string"},
        {"pb.encode('msg.IntStrMsg', { nope = 1 })", "no field 'nope' in msg.IntStrMsg"},
        {"pb.encode('msg.IntStrMsg', { [1] = 2 })", "field names must be strings"},
        {"pb.encode('msg.IntStrMsg', { intValue = '1' })", "field 'intValue': expected an integer, got string"},
        {"pb.encode('msg.IntStrMsg', { intValue = 1.5 })", "not an integer"},
        {"pb.encode('msg.IntStrMsg', { intValue = 2^31 })", "not an integer in the field's range"},
        {"pb.encode('msg.IntStrMsg', { intValue = 0/0 })", "not an integer"},
        {"pb.encode('msg.IntStrMsg', { strValue = 5 })", "expected a string, got number"},
        {"pb.encode('msg.SkillBuilder', { list = 5 })", "field 'list': expected an array"},
        {"pb.encode('msg.SkillBuilder', { list = { 1, 'a' } })", "field 'list[2]'"},
        {"pb.encode('msg.InitEyeMonster', { chrList = { type = 1 } })",
         "field 'chrList': expected an array with the keys 1..0"},
        {"pb.encode('msg.SkillBuilder', { list = { 1, nil, 3 } })", "expected an array with the keys"},
        {"pb.encode('msg.ShenMoFightReward', { itemList = { {}, { intValue = {} } } })",
         "field 'itemList[2].intValue': expected an integer, got table"},
        {"pb.encode('msg.ResultResp', { result = 7 })", "7 is no value of msg.FightResult"},
        {"pb.encode('msg.ResultResp', { result = 'WIN' })", "'WIN' is no value of msg.FightResult"},
        {"pb.encode('msg.EyePlayer', { cloak = 1 })", "expected a table, got number"},
        {"pb.encode('msg.EyeMonster', { fenghp = '12x' })", "not a decimal integer"},
        {"pb.encode('msg.EyeMonster', { fenghp = 2^63 })", "not an integer in the field's range"},
        {"pb.encode('t.AllKinds', { u64 = '-1' })", "not a decimal integer"},
        {"pb.encode('t.AllKinds', { u64 = '18446744073709551616' })", "not a decimal integer"},
        {"pb.encode('t.AllKinds', { u32 = -1 })", "range"},
        {"pb.encode('t.AllKinds', { fl = 1e300 })", "outside the float range"},
        {"pb.encode('t.AllKinds', { b = 1 })", "expected a boolean, got number"},
        {"(function() local n = {} n.child = n return pb.encode('t.Node', n) end)()", "nested deeper than 64"},
        {"pb.decode('msg.IntStrMsg', '\\18\\5ab')", "truncated or corrupt"},
        {"pb.decode('msg.IntStrMsg', '\\18\\255\\255\\255\\255\\15')", "truncated or corrupt"},
        {"pb.decode('msg.IntStrMsg', string.rep('\\255', 11))", "truncated or corrupt"},
        {"pb.decode('msg.IntStrMsg', '\\15')", "truncated or corrupt"},
        {"pb.decode('msg.IntStrMsg', '\\11\\8\\1')", "truncated or corrupt"},
        {"pb.decode('t.Node', string.rep('\\10\\127', 100))", "truncated or corrupt"},
        {"pb.decode('msg.IntStrMsg', string.rep('\\0', 16 * 2^20 + 1))", "exceeds the limit"},
        {"pb.register('garbage')", "not a valid FileDescriptorSet"},
        {"pb.register('')", "holds no file"},
        {"pb.register({})", "descriptor set must be a string"},
    };
    for (const Case& c : cases) {
        // Every row runs in the same host, so state left by one refusal would reach the next. The
        // call is printed on failure to tell which row broke.
        EXPECT_EQ(host.run(std::string("refused(\"") + c.expected + "\", " + c.call + ")"), "") << c.call;
    }
    // A refused encode leaves nothing behind for the next one.
    EXPECT_EQ(host.run(R"lua(
    assert(not pb.encode("msg.IntStrMsg", { intValue = 1, strValue = 2 }) or true)
    assert(not pb.encode("msg.IntStrMsg", { strValue = 2, intValue = 1 }) or true)
    same(assert(pb.decode("msg.IntStrMsg", assert(pb.encode("msg.IntStrMsg", { strValue = "s" })))), { strValue = "s" })
  )lua"),
              "");
}

namespace {

// Writes seven bits per byte, lowest first, with the high bit set on all but the last. Tag 16002
// (field 2000, wire type 2) becomes 0x82 0x7D; zero still takes one byte.
void appendVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// A "w.Wide" body nested `levels` deep: at level L field fi holds
// (i * 7 + L) % 1000 + 1, "names" holds "a<L>" and "b", "dflt" is unset.
std::string wideBody(int width, int levels)
{
    std::string inner;
    // Builds from the deepest level outwards, because a parent has to write its child's size
    // before the child's bytes.
    for (int level = levels - 1; level >= 0; --level) {
        std::string body;
        for (int i = 1; i <= width - 3; ++i) {
            appendVarint(body, static_cast<uint64_t>(i) << 3);
            // Ranges from 1 to 1000, so no field is ever zero. For i = 5 at level 1 it is 36 %
            // 1000 + 1 = 37, the value the merge check looks for in f5.
            appendVarint(body, static_cast<uint64_t>((i * 7 + level) % 1000 + 1));
        }
        // Both elements have to be std::string for the braced list to have a single type.
        for (const std::string& name : {"a" + std::to_string(level), std::string("b")}) {
            appendVarint(body, (static_cast<uint64_t>(width - 2) << 3) | 2);
            appendVarint(body, name.size());
            body += name;
        }
        // Empty only on the first pass, so the deepest level gets no child; later passes always
        // have one, since each body holds at least the names.
        if (!inner.empty()) {
            appendVarint(body, (static_cast<uint64_t>(width) << 3) | 2);
            appendVarint(body, inner.size());
            body += inner;
        }
        inner = std::move(body);
    }
    return inner;
}

} // namespace

TEST_F(LuaProtobufCodec, WideMessagesDecodeAtEveryDepthTheLimitsAllow)
{
    // Gives the integer fields f1 to f1997, then names as 1998 and the child as 2000; wideBody
    // skips number 1999.
    constexpr int kWidth = 2000;
    host.setString("WIDE_SCHEMA", makeWideDescriptorSet(kWidth));
    ASSERT_EQ(host.run("assert(pb.register(WIDE_SCHEMA))"), "");
    // Defined once as a global and called for each depth below. It returns how many levels it
    // walked, so a chain that ends too early fails the count even if every level it saw was right.
    ASSERT_EQ(host.run(R"lua(
    function checkWide(t, width)
      local level = 0
      while t do
        for i = 1, width - 3 do
          local want = (i * 7 + level) % 1000 + 1
          if t["f" .. i] ~= want then error("level " .. level .. " f" .. i .. ": " .. tostring(t["f" .. i]), 0) end
        end
        same(t.names, { "a" .. level, "b" }, "level " .. level .. " names")
        if t.dflt ~= 7 then error("level " .. level .. ": no default", 0) end
        level = level + 1
        t = t.child
      end
      return level
    end
  )lua"),
              "");
    // 1 and 10 levels, 40 (about 360 KB), and the deepest the codec allows.
    for (int levels : {1, 10, 40, 65}) {
        // 65 levels are the top message plus 64 nested ones, matching the limit of 64 that encode
        // names in its error.
        host.setString("WIDE", wideBody(kWidth, levels));
        EXPECT_EQ(host.run("local t, err = pb.decode('w.Wide', WIDE) assert(t, err) "
                           "assert(checkWide(t, " +
                           std::to_string(kWidth) + ") == " + std::to_string(levels) + ")"),
                  "")
            << levels << " levels";
    }
    // One level more is refused as a whole, with the same text as damaged bytes, and no partial
    // table is returned.
    host.setString("WIDE", wideBody(kWidth, 66));
    EXPECT_EQ(host.run("refused('truncated or corrupt', pb.decode('w.Wide', WIDE))"), "");
    // A later occurrence of a message field is merged into the first, on the
    // wide path as on the narrow one: the level below the top holds its
    // child twice.
    const std::string twice = wideBody(kWidth, 2) + wideBody(kWidth, 2);
    // A one-level body has no child, so the child is attached by hand as field 2000. Its content
    // is two complete two-level bodies in a row: their names join up, and their own children merge
    // in turn. Levels are numbered from 0 inside each body, which is why the child's names start
    // with 'a0' and the grandchild's with 'a1'.
    std::string top = wideBody(kWidth, 1);
    appendVarint(top, (static_cast<uint64_t>(kWidth) << 3) | 2);
    // The length has to cover both copies, or the second would be read as fields of the top
    // message.
    appendVarint(top, twice.size());
    host.setString("TWICE", top + twice);
    EXPECT_EQ(
        host.run("local t = assert(pb.decode('w.Wide', TWICE)) "
                 "same(t.child.names, { 'a0', 'b', 'a0', 'b' }) same(t.child.child.names, { 'a1', 'b', 'a1', 'b' }) "
                 "assert(t.child.child.child == nil and t.child.child.f5 == 37)"),
        "");
}

TEST_F(LuaProtobufCodec, RegistrationAcceptsTheSameSetAgainButNotAConflict)
{
    // Calling the preload function directly bypasses the cache of require, which would hand back
    // the module already loaded.
    EXPECT_EQ(host.run(R"lua(
    assert(pb.register(GAME_SCHEMA) == true)
    -- A second module instance has its own, empty pool.
    local other = package.preload["protobuf.c"]()
    refused("unknown message", other.decode("msg.IntStrMsg", ""))
  )lua"),
              "");
    // Same file name, different content.
    std::string conflicting = makeAllKindsDescriptorSet();
    // Swapping one letter keeps every length prefix right, so the set still parses and is refused
    // for the conflict, not as garbage. The name must occur in the set, as the result of find is
    // used as an index unchecked.
    conflicting[conflicting.find("Inner")] = 'J';
    host.setString("CONFLICT", conflicting);
    EXPECT_EQ(host.run("refused('descriptor set refused', pb.register(CONFLICT))"), "");
}

} // namespace
} // namespace lua_protobuf_codec_test
