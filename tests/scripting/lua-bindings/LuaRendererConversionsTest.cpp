/*
 * Checks how font definitions, blend functions and shader program descriptions pass between C++
 * structs and Lua tables. Font definitions and blend functions go both ways: a value is pushed,
 * read back and compared, and hand-written tables then show what the readers do with missing,
 * mistyped or fractional fields. Program descriptions are only pushed, and the resulting table is
 * compared as text. The tests expect a push to add one value and a read to leave the stack height
 * as it was, and they empty the stack between cases so that indices start again from 1.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <functional>
#include <string>

namespace e2d::test {

namespace {

// Adds a text form of a pushed table, so that one comparison covers its keys and values and also
// reveals an unexpected extra key.
class RendererConversionsTest : public LuaTestHost {
public:
    // Renders the table on top as sorted "key=value" pairs (one level of
    // nesting), then pops it.
    std::string dumpTop()
    {
        // Storing the table in a global pops it and makes it reachable for the eval chunk. The
        // keys are sorted there because pairs has no fixed order, which would make the expected
        // text unstable.
        lua_setglobal(L, "pushed");
        return eval(R"((function(t)
          local function show(v)
            if type(v) ~= 'table' then return tostring(v) end
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = k end
            table.sort(keys)
            local parts = {}
            for _, k in ipairs(keys) do parts[#parts + 1] = k .. '=' .. show(v[k]) end
            return '{' .. table.concat(parts, ',') .. '}'
          end
          return show(t)
        end)(pushed))");
    }
};

// The values differ from the defaults that the reader fills in, such as size 21 against 32, so a
// key lost on the way shows up as a mismatch. The shadow and stroke details are set even when
// their group is off. The fractions 0.5, 0.25 and 2.5 are exact in binary and can be compared with
// ==.
FontDefinition fullDefinition(bool shadow, bool stroke)
{
    FontDefinition d;
    d._fontName = "Serif Bold";
    d._fontSize = 21;
    d._alignment = 2;
    d._vertAlignment = 1;
    d._fontFillColor = Color3B(10, 20, 30);
    d._dimensions = Size(120, 48);
    d._shadow._shadowEnabled = shadow;
    d._shadow._shadowOffset = Size(-2, 3);
    d._shadow._shadowBlur = 0.5f;
    d._shadow._shadowOpacity = 0.25f;
    d._stroke._strokeEnabled = stroke;
    d._stroke._strokeColor = Color3B(200, 100, 50);
    d._stroke._strokeSize = 2.5f;
    return d;
}

// `a` is the expected side, because its stroke flag decides whether the stroke details are
// compared.
void expectSameFont(const FontDefinition& a, const FontDefinition& b, const std::string& label)
{
    EXPECT_EQ(a._fontName, b._fontName) << label;
    EXPECT_EQ(a._fontSize, b._fontSize) << label;
    EXPECT_EQ(a._alignment, b._alignment) << label;
    EXPECT_EQ(a._vertAlignment, b._vertAlignment) << label;
    EXPECT_TRUE(a._fontFillColor == b._fontFillColor) << label;
    EXPECT_EQ(a._dimensions, b._dimensions) << label;
    EXPECT_EQ(a._shadow._shadowEnabled, b._shadow._shadowEnabled) << label;
    EXPECT_EQ(a._shadow._shadowOffset, b._shadow._shadowOffset) << label;
    EXPECT_EQ(a._shadow._shadowBlur, b._shadow._shadowBlur) << label;
    EXPECT_EQ(a._shadow._shadowOpacity, b._shadow._shadowOpacity) << label;
    EXPECT_EQ(a._stroke._strokeEnabled, b._stroke._strokeEnabled) << label;
    // The reader ignores the stroke keys while the stroke is off, so colour and size do not
    // survive a round trip then. Shadow details are read in both cases and are compared above
    // without a condition.
    if (a._stroke._strokeEnabled) {
        EXPECT_TRUE(a._stroke._strokeColor == b._stroke._strokeColor) << label;
        EXPECT_EQ(a._stroke._strokeSize, b._stroke._strokeSize) << label;
    }
}

TEST_F(RendererConversionsTest, FontDefinitionsRoundTrip)
{
    const struct {
        const char* label;
        FontDefinition definition;
    } cases[] = {
        {"plain", fullDefinition(false, false)},
        {"shadow", fullDefinition(true, false)},
        {"stroke", fullDefinition(false, true)},
        {"shadow and stroke", fullDefinition(true, true)},
    };
    for (const auto& c : cases) {
        pushLuaFontDefinition(L, c.definition);
        // The pushed table is the only value on the stack, so the height is also its index.
        const int top = lua_gettop(L);
        FontDefinition back;
        ASSERT_TRUE(readLuaFontDefinition(L, top, &back)) << c.label;
        EXPECT_EQ(lua_gettop(L), top) << c.label;
        expectSameFont(c.definition, back, c.label);
        lua_settop(L, 0);
    }
}

TEST_F(RendererConversionsTest, FontDefinitionReaderDefaults)
{
    // Each row edits only what its table changes against the common defaults. Sizes are truncated
    // (12.9 gives 12), a number is accepted as a name (7 gives "7"), and a text alignment counts
    // as 0. A table given as the name falls back to "Arial", and colour components that are absent
    // become 0, so {r = 1} reads as (1, 0, 0).
    const struct {
        const char* table;
        std::function<void(FontDefinition&)> expect; // edits the defaults
    } cases[] = {
        {"{}", [](FontDefinition&) {}},
        {"{fontName = 7, fontSize = 12.9, fontAlignmentH = 'x'}",
         [](FontDefinition& d) {
             d._fontName = "7";
             d._fontSize = 12;
             d._alignment = 0;
         }},
        {"{fontName = {}, fontFillColor = {r = 1}}", [](FontDefinition& d) { d._fontFillColor = Color3B(1, 0, 0); }},
        // Switching a group on resets it, then present keys override.
        {"{shadowEnabled = true, shadowBlur = 4}",
         [](FontDefinition& d) {
             d._shadow._shadowEnabled = true;
             d._shadow._shadowOffset = Size(5, 5);
             d._shadow._shadowBlur = 4;
             d._shadow._shadowOpacity = 1;
         }},
        // A disabled shadow still takes its keys; a disabled stroke does not.
        {"{shadowEnabled = false, shadowOpacity = 0.5, strokeEnabled = false, strokeSize = 9}",
         [](FontDefinition& d) { d._shadow._shadowOpacity = 0.5f; }},
        {"{strokeEnabled = true, strokeColor = {g = 9}}",
         [](FontDefinition& d) {
             d._stroke._strokeEnabled = true;
             d._stroke._strokeColor = Color3B(0, 9, 0);
             d._stroke._strokeSize = 1;
         }},
    };
    for (const auto& c : cases) {
        // Only the fields set here have defaults that come from the reader. Dimensions, shadow and
        // stroke keep what a new FontDefinition holds, unless the row's edit changes them.
        FontDefinition expected;
        expected._fontName = "Arial";
        expected._fontSize = 32;
        expected._alignment = 0;
        expected._vertAlignment = 0;
        expected._fontFillColor = Color3B(255, 255, 255);
        c.expect(expected);
        FontDefinition read;
        // The colour starts off different from white, so the comparison fails if the reader leaves
        // it alone when the key is absent.
        read._fontFillColor = Color3B(1, 2, 3);
        const int top = push(c.table);
        ASSERT_TRUE(readLuaFontDefinition(L, top, &read)) << c.table;
        EXPECT_EQ(lua_gettop(L), top) << c.table;
        expectSameFont(expected, read, c.table);
        lua_settop(L, 0);
    }
    // One definition is shared by all the refused inputs, so the check after the loop shows that
    // none of them wrote the default name into it.
    FontDefinition untouched;
    for (const char* notATable : {"5", "'text'", "nil", "true"}) {
        EXPECT_FALSE(readLuaFontDefinition(L, push(notATable), &untouched)) << notATable;
    }
    EXPECT_EQ(untouched._fontName, "");
    // A missing output is refused even though the table itself would be readable.
    EXPECT_FALSE(readLuaFontDefinition(L, push("{}"), nullptr));
    lua_settop(L, 0);
}

TEST_F(RendererConversionsTest, BlendFunctionsRoundTripAndTruncate)
{
    // Fractions are cut off (770.9 gives 770), a missing or non-numeric field gives 0, and -1
    // wraps to the largest unsigned value. For a string the reader returns false and the output
    // keeps its starting {7, 7}.
    const struct {
        const char* table; // null: push the expected value itself
        bool ok;
        BlendFunc expected;
    } cases[] = {
        {nullptr, true, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {nullptr, true, BlendFunc::ADDITIVE},
        {"{src = 770.9}", true, {770, 0}},
        {"{src = -1, dst = 'x'}", true, {0xFFFFFFFFu, 0}},
        {"{}", true, {0, 0}},
        {"'src'", false, {7, 7}},
    };
    for (const auto& c : cases) {
        if (c.table) {
            push(c.table);
        } else {
            pushLuaBlendFunc(L, c.expected);
        }
        const int top = lua_gettop(L);
        // None of the successful rows expects a 7, so a field the reader forgot to write would be
        // noticed.
        BlendFunc read{7, 7};
        EXPECT_EQ(readLuaBlendFunc(L, top, &read), c.ok) << (c.table ? c.table : "pushed");
        EXPECT_EQ(read, c.expected) << (c.table ? c.table : "pushed");
        EXPECT_EQ(lua_gettop(L), top);
        lua_settop(L, 0);
    }
}

// The type is pushed as its plain GL number, so scripts see 35666 for GL_FLOAT_VEC4 and 5121 for
// GL_UNSIGNED_BYTE.
TEST_F(RendererConversionsTest, ProgramDescriptionsPushTheirFourKeys)
{
    Uniform uniform;
    uniform.location = 3;
    uniform.size = 2;
    uniform.type = GL_FLOAT_VEC4;
    uniform.name = "u_tint";
    pushLuaUniform(L, uniform);
    EXPECT_EQ(dumpTop(), "{location=3,name=u_tint,size=2,type=35666}");
    VertexAttrib attrib;
    attrib.index = 1;
    attrib.size = 4;
    attrib.type = GL_UNSIGNED_BYTE;
    attrib.name = "a_color";
    pushLuaVertexAttrib(L, attrib);
    EXPECT_EQ(dumpTop(), "{index=1,name=a_color,size=4,type=5121}");
    // The stroke is off here, yet its colour and size appear in the table. The writer emits both
    // groups in full, and it is the reader that drops a disabled stroke.
    FontDefinition definition = fullDefinition(true, false);
    pushLuaFontDefinition(L, definition);
    EXPECT_EQ(dumpTop(), "{fontAlignmentH=2,fontAlignmentV=1,fontDimensions={height=48,width=120},"
                         "fontFillColor={b=30,g=20,r=10},fontName=Serif Bold,fontSize=21,shadowBlur=0.5,"
                         "shadowEnabled=true,shadowOffset={height=3,width=-2},shadowOpacity=0.25,"
                         "strokeColor={b=50,g=100,r=200},strokeEnabled=false,strokeSize=2.5}");
    // dumpTop pops one value for each push, so an empty stack shows that every push added exactly
    // one.
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace

} // namespace e2d::test
