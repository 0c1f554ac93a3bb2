/*
 * Checks that AnimationInfo can be read from a Lua table and pushed as one. Reading must accept
 * tables with missing or wrongly typed fields, refuse other values, and leave the stack top where
 * it was. The second test pushes an info with a callback and reads it into a fresh one, which gets
 * the name and both indices.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/conversions/LuaTimelineConversions.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <string>

namespace e2d::test {

namespace {

using studio::timeline::AnimationInfo;

using TimelineConversionsTest = LuaTestHost;

struct InfoCase {
    const char* table;
    bool ok;
    const char* name;
    int start;
    int end;
};

TEST_F(TimelineConversionsTest, ReadsAnimationInfoTables)
{
    // Fractions are cut toward zero, so -4.7 gives -4. Large numbers keep their low 32 bits:
    // 2147483648 is one above the int maximum and wraps to the minimum, and 4294967297, which is
    // 2^32 + 1, gives 1.
    const InfoCase cases[] = {
        {"{name = 'walk', startIndex = 3, endIndex = 17}", true, "walk", 3, 17},
        {"{name = 'run', startIndex = 2.9, endIndex = -4.7}", true, "run", 2, -4},
        {"{}", true, "", 0, 0},
        {"{name = 12, startIndex = 'x', endIndex = true}", true, "", 0, 0},
        {"{name = 'big', startIndex = 2147483648, endIndex = 4294967297}", true, "big", -2147483647 - 1, 1},
        {"'walk'", false, "kept", 7, 8},
        {"nil", false, "kept", 7, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int top = lua_gettop(L);
        const int index = push(c.table);
        // Starts with values that no table here supplies. The refused cases must keep them,
        // whereas {} has to overwrite them with an empty name and zeros.
        AnimationInfo info("kept", 7, 8);
        EXPECT_EQ(readLuaAnimationInfo(L, index, &info), c.ok);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.startIndex, c.start);
        EXPECT_EQ(info.endIndex, c.end);
        EXPECT_EQ(lua_gettop(L), index) << "reader left the stack changed";
        lua_settop(L, top);
    }
    EXPECT_FALSE(readLuaAnimationInfo(nullptr, 1, nullptr));
}

TEST_F(TimelineConversionsTest, PushedAnimationInfoReadsBack)
{
    AnimationInfo original("attack", 11, 42);
    original.endCallback = [] {};
    pushLuaAnimationInfo(L, original);
    const int index = lua_gettop(L);
    AnimationInfo copy;
    ASSERT_TRUE(readLuaAnimationInfo(L, index, &copy));
    EXPECT_EQ(copy.name, "attack");
    EXPECT_EQ(copy.startIndex, 11);
    EXPECT_EQ(copy.endIndex, 42);
    EXPECT_FALSE(copy.endCallback) << "the callback never crosses into scripts";
    lua_pop(L, 1);
}

} // namespace

} // namespace e2d::test
