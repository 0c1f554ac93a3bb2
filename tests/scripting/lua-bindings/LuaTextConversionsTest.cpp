/*
 * Checks the two conversions between TTFConfig and a Lua table. The reader gets tables placed by
 * push() and must fill the config, put defaults where a field is absent or of the wrong type, and
 * leave the stack as it was. A value that is no table is refused and the config keeps its content.
 * The last test sends one config through both directions to see what arrives.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/conversions/LuaTextConversions.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <string>

namespace e2d::test {

namespace {

using TextConversionsTest = LuaTestHost;

struct ConfigCase {
    const char* table;
    const char* path;
    float size;
    int glyphs;
    const char* custom;
    bool distanceField;
    int outline;
};

TEST_F(TextConversionsTest, ReadsTrueTypeConfigurationTables)
{
    // Wrong types don't make the read fail. An absent glyphs gives 1 but the text 'x' gives 0;
    // numbers aren't taken as path or custom glyphs; 1 and 'yes' don't count as true. Fractions
    // are cut toward zero, 18.9 to 18 and -1.5 to -1.
    const ConfigCase cases[] = {
        {"{fontFilePath = 'fonts/a.ttf', fontSize = 24, glyphs = 3, customGlyphs = 'abc',"
         " distanceFieldEnabled = true, outlineSize = 2}",
         "fonts/a.ttf", 24, 3, "abc", true, 2},
        {"{}", "", 0, 1, "", false, 0},
        {"{fontFilePath = 7, fontSize = 18.9, customGlyphs = 5, distanceFieldEnabled = 1, outlineSize = -1.5}", "", 18,
         1, "", false, -1},
        {"{fontSize = 'big', glyphs = 'x', distanceFieldEnabled = 'yes'}", "", 0, 0, "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int index = push(c.table);
        TTFConfig config;
        // Set by hand so that the check further down can tell a flag the reader leaves alone from
        // one it resets.
        config.bold = true;
        ASSERT_TRUE(readLuaTTFConfig(L, index, &config));
        EXPECT_EQ(config.fontFilePath, c.path);
        EXPECT_FLOAT_EQ(config.fontSize, c.size);
        EXPECT_EQ(config.glyphs, c.glyphs);
        ASSERT_NE(config.customGlyphs, nullptr);
        EXPECT_STREQ(config.customGlyphs, c.custom);
        EXPECT_EQ(config.distanceFieldEnabled, c.distanceField);
        EXPECT_EQ(config.outlineSize, c.outline);
        EXPECT_TRUE(config.bold) << "style flags are not part of the table";
        EXPECT_EQ(lua_gettop(L), index);
        lua_pop(L, 1);
    }
}

TEST_F(TextConversionsTest, RefusesWhatIsNotATable)
{
    const int index = push("'fonts/a.ttf'");
    TTFConfig config("kept.ttf", 30);
    EXPECT_FALSE(readLuaTTFConfig(L, index, &config));
    EXPECT_EQ(config.fontFilePath, "kept.ttf");
    EXPECT_FALSE(readLuaTTFConfig(nullptr, 1, &config));
    EXPECT_FALSE(readLuaTTFConfig(L, index, nullptr));
    lua_pop(L, 1);
}

TEST_F(TextConversionsTest, PushedConfigurationReadsBack)
{
    const TTFConfig original("fonts/b.ttf", 20, GlyphSet::LATIN1, nullptr, true, 3);
    pushLuaTTFConfig(L, original);
    const int index = lua_gettop(L);
    TTFConfig copy;
    ASSERT_TRUE(readLuaTTFConfig(L, index, &copy));
    EXPECT_EQ(copy.fontFilePath, "fonts/b.ttf");
    EXPECT_FLOAT_EQ(copy.fontSize, 20);
    // The glyph set travels as a plain number, and LATIN1 comes back as 2.
    EXPECT_EQ(copy.glyphs, 2);
    EXPECT_STREQ(copy.customGlyphs, "") << "absent custom glyphs travel as the empty text";
    EXPECT_TRUE(copy.distanceFieldEnabled);
    EXPECT_EQ(copy.outlineSize, 3);
    lua_pop(L, 1);
}

} // namespace

} // namespace e2d::test
