/*
 * Checks the functions that move numbers, strings, geometry, colours and value trees between C++
 * and the Lua stack. Reader tests use push to evaluate a Lua expression, then hand its stack index
 * to a reader and check both the returned flag and the output. Pusher tests send C++ values the
 * other way and look at them through a reader or a Lua expression. Values pile up on the shared
 * stack L during a test, so lua_settop(L, 0) empties it between groups and at the end.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

namespace {

using ConversionsTest = LuaTestHost;

// One Lua expression with the expected result of reading it; where ok is false, expected is the
// value the output held before the call.
struct Int32Case {
    const char* expression;
    bool ok;
    std::int32_t expected;
};

TEST_F(ConversionsTest, IntegersTruncateAndWrapThroughSixtyFourBits)
{
    // Numbers go through 64 bits and keep the low 32: 2147483648 wraps to the smallest int, and
    // 4294967297 = 2^32 + 1 gives 1. Fractions are cut towards zero, numeric strings convert, and
    // 1e300 still counts as a success.
    const Int32Case cases[] = {
        {"2147483648", true, -2147483647 - 1},
        {"3.99", true, 3},
        {"-3.99", true, -3},
        {"4294967297", true, 1},
        {"'12'", true, 12},
        {"'x'", false, 77},
        {"{}", false, 77},
        {"1e300", true, 0},
    };
    for (const Int32Case& c : cases) {
        // 77 is a marker: a failed read must leave the output untouched.
        std::int32_t out = 77;
        const int index = push(c.expression);
        EXPECT_EQ(readLuaInt32(L, index, &out), c.ok) << c.expression;
        EXPECT_EQ(out, c.expected) << c.expression;
        lua_settop(L, 0);
    }
    std::uint16_t u16 = 0;
    std::int16_t i16 = 0;
    std::int64_t i64 = 0;
    // 65537 = 65536 + 1 keeps 1 in sixteen bits, and 32768 turns into -32768 when signed.
    EXPECT_TRUE(readLuaUint16(L, push("65537"), &u16));
    EXPECT_TRUE(readLuaInt16(L, push("32768"), &i16));
    EXPECT_TRUE(readLuaLong(L, push("-8589934592.5"), &i64));
    EXPECT_EQ(u16, 1);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(i64, -8589934592LL);
    std::string s;
    EXPECT_TRUE(readLuaStdString(L, push("'a\\0b'"), &s));
    // The explicit length 3 is needed because a plain literal would end at the embedded zero.
    EXPECT_EQ(s, std::string("a\0b", 3));
    bool b = true;
    // nil is a valid boolean that reads as false, so the call succeeds and overwrites the initial
    // true.
    EXPECT_TRUE(readLuaBoolean(L, push("nil"), &b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(readLuaInt32(nullptr, 1, nullptr));
    lua_settop(L, 0);
}

TEST_F(ConversionsTest, TableReadersUseDefaultsAndKeepTheStack)
{
    Color4B c4;
    EXPECT_TRUE(readLuaColor4B(L, push("{r = 300, g = 1.9}"), &c4));
    // 300 wraps to 300 - 256 = 44 and 1.9 is cut to 1. Missing b becomes 0, but missing a becomes
    // 255.
    EXPECT_EQ(c4, Color4B(44, 1, 0, 255));
    // Starting from 9 shows that absent fields are set to 0 rather than left alone.
    Rect rect(9, 9, 9, 9);
    EXPECT_TRUE(readLuaRect(L, push("{x = 1}"), &rect));
    EXPECT_EQ(rect.origin.x, 1);
    EXPECT_EQ(rect.size.height, 0);
    EXPECT_FALSE(readLuaRect(L, push("5"), &rect));
    AffineTransform t;
    // ty is absent, and unlike a rectangle the transform has no default for it, so the read fails.
    // The stack must return to the same height on that failure too.
    const int top = push("{a = 1, b = 2, c = 3, d = 4, tx = 5}");
    EXPECT_FALSE(readLuaAffineTransform(L, top, &t));
    EXPECT_EQ(lua_gettop(L), top);
    Mat4 m;
    // Fifteen elements are too few. With sixteen, an element that is not a number is accepted and
    // reads as 0.
    EXPECT_FALSE(readLuaMat4(L, push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}"), &m));
    EXPECT_TRUE(readLuaMat4(L, push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,'x'}"), &m));
    EXPECT_EQ(m.m[14], 15);
    EXPECT_EQ(m.m[15], 0);
    lua_settop(L, 0);
}

TEST_F(ConversionsTest, PushersRoundTripThroughTheirReaders)
{
    const Vec2 v2(1.5f, -2);
    const Vec3 v3(1, 2, 3);
    const Size size(4, 5);
    const Rect rect(1, 2, 3, 4);
    const Color3B c3(1, 2, 250);
    // The fractions here and in the matrix are exact in binary, so the round trip can be compared
    // with plain equality.
    const Color4F c4f(0.5f, 0.25f, 1, 0.125f);
    const AffineTransform t = AffineTransformMake(1, 2, 3, 4, 5, 6);
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = static_cast<float>(i) * 0.5f;
    }
    Vec2 v2r;
    Vec3 v3r;
    Size sizer;
    Rect rectr;
    Color3B c3r;
    Color4F c4fr;
    AffineTransform tr;
    Mat4 mr;
    pushLuaVec2(L, v2);
    // The value just pushed is on top, so lua_gettop gives its index; earlier values stay below
    // it.
    EXPECT_TRUE(readLuaVec2(L, lua_gettop(L), &v2r));
    pushLuaVec3(L, v3);
    EXPECT_TRUE(readLuaVec3(L, lua_gettop(L), &v3r));
    pushLuaSize(L, size);
    EXPECT_TRUE(readLuaSize(L, lua_gettop(L), &sizer));
    pushLuaRect(L, rect);
    EXPECT_TRUE(readLuaRect(L, lua_gettop(L), &rectr));
    pushLuaColor3B(L, c3);
    EXPECT_TRUE(readLuaColor3B(L, lua_gettop(L), &c3r));
    pushLuaColor4F(L, c4f);
    EXPECT_TRUE(readLuaColor4F(L, lua_gettop(L), &c4fr));
    pushLuaAffineTransform(L, t);
    EXPECT_TRUE(readLuaAffineTransform(L, lua_gettop(L), &tr));
    pushLuaMat4(L, m);
    EXPECT_TRUE(readLuaMat4(L, lua_gettop(L), &mr));
    EXPECT_EQ(v2r, v2);
    EXPECT_EQ(v3r.z, 3);
    EXPECT_EQ(sizer.height, 5);
    EXPECT_EQ(rectr.size.width, 3);
    EXPECT_TRUE(c3r == c3);
    EXPECT_EQ(c4fr.a, 0.125f);
    EXPECT_EQ(tr.ty, 6);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mr.m[i], m.m[i]);
    }
    lua_settop(L, 0);
}

TEST_F(ConversionsTest, ValueTreesReadByElementOne)
{
    ValueMap map;
    EXPECT_TRUE(readLuaValueMap(L, push("{a = 1, [2] = 'x', b = {1, 2}, [true] = 3}"), &map));
    // The boolean key is dropped, which leaves three entries, and the numeric key 2 becomes the
    // string "2".
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map["a"], Value(1.0));
    EXPECT_EQ(map["2"], Value("x"));
    ASSERT_EQ(map["b"].getType(), Value::Type::VECTOR);
    EXPECT_EQ(map["b"].asValueVector().size(), 2u);

    ValueVector vector;
    EXPECT_TRUE(readLuaValueVector(L, push("{1, 's', true, {x = 1}, print}"), &vector));
    // The function print has no Value form and is skipped. A nested table with only named keys
    // becomes a MAP, while {1, 2} above became a VECTOR.
    ASSERT_EQ(vector.size(), 4u);
    EXPECT_EQ(vector[0].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(vector[1].getType(), Value::Type::STRING);
    EXPECT_EQ(vector[2].getType(), Value::Type::BOOLEAN);
    ASSERT_EQ(vector[3].getType(), Value::Type::MAP);
    EXPECT_EQ(vector[3].asValueMap().count("x"), 1u);

    ValueMapIntKey intKeys;
    EXPECT_TRUE(readLuaValueMapIntKey(L, push("{[7] = 'a', ['8'] = 'b', z = 'c'}"), &intKeys));
    EXPECT_EQ(intKeys[7], Value("a"));
    EXPECT_EQ(intKeys[8], Value("b"));
    // 'z' is not numeric and lands on key 0, whereas the string '8' becomes 8.
    EXPECT_EQ(intKeys[0], Value("c"));

    std::map<std::string, std::string> strings;
    EXPECT_TRUE(readLuaStdMapStringString(L, push("{k = 'v', [1] = 2, t = {}}"), &strings));
    // Numbers turn into strings as key and as value; the entry holding a table is left out.
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"k", "v"}, {"1", "2"}}));
    std::vector<int> ints;
    EXPECT_TRUE(readLuaStdVectorInt(L, push("{1.9, 'x', -2.5}"), &ints));
    // The string is skipped and the fractions are cut towards zero.
    EXPECT_EQ(ints, (std::vector<int>{1, -2}));
    std::vector<Vec2> points;
    EXPECT_TRUE(readLuaVec2Array(L, push("{{x = 1}, {y = 2}}"), &points));
    EXPECT_EQ(points.size(), 2u);
    // Here one element that is not a table fails the whole read instead of being skipped.
    EXPECT_FALSE(readLuaVec2Array(L, push("{{x = 1}, 5}"), &points));
    lua_settop(L, 0);
}

TEST_F(ConversionsTest, CyclicTablesAreRefusedInsteadOfOverflowing)
{
    ValueMap map;
    // The table contains itself, so unlimited recursion would never end. The reader must report
    // failure and leave just the pushed table on the stack.
    EXPECT_FALSE(readLuaValueMap(L, push("(function() local t = {} t.self = t return t end)()"), &map));
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(ConversionsTest, ValuesPushWithoutGaps)
{
    ValueVector v{Value(1), Value(), Value("a"), Value(2.5), Value(true)};
    pushLuaValueVector(L, v);
    lua_setglobal(L, "vec");
    // The empty Value is left out and later elements move up, so five values give length 4 and "a"
    // sits at 2. tostring is needed because Lua cannot concatenate a boolean.
    EXPECT_EQ(eval("#vec .. ':' .. vec[1] .. vec[2] .. vec[3] .. tostring(vec[4])"), "4:1a2.5true");
    ValueMapIntKey intKeys{{3, Value("three")}, {4, Value()}};
    pushLuaValueMapIntKey(L, intKeys);
    lua_setglobal(L, "ik");
    // Integer keys arrive in Lua as strings, and an empty Value leaves its key nil.
    EXPECT_EQ(eval("ik['3'] .. tostring(ik['4'])"), "threenil");
    // False means that nothing was pushed, so a caller must not pop a value afterwards.
    EXPECT_FALSE(pushLuaValue(L, Value()));
    EXPECT_EQ(lua_gettop(L), 0);

    Value back;
    // The numbers are doubles because that is the type the readers produce for Lua numbers.
    ValueMap nested{{"list", Value(ValueVector{Value(1.0), Value("x")})}, {"n", Value(2.0)}};
    pushLuaValueMap(L, nested);
    EXPECT_TRUE(readLuaValue(L, lua_gettop(L), &back));
    EXPECT_EQ(back, Value(nested));
    lua_settop(L, 0);
}

} // namespace

} // namespace e2d::test
