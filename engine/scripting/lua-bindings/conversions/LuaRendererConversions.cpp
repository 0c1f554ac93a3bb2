/*
 * Converts blend functions and font definitions between script tables and native structs, and
 * pushes shader uniforms and vertex attributes as tables for scripts to look at. The readers check
 * for a table first, then fetch one field at a time through the small helpers, which balance the
 * stack themselves. Those helpers leave the output alone when a field is missing, so a default has
 * to be stored in the output before the read. The pushers create a table and set keys on it while
 * it stays on top of the stack.
 */
#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"

#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/conversions/LuaConversionSupport.h"

#include <cstdint>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// Pushes table[key] (the table at an absolute position).
void rconvGet(lua_State* L, int index, const char* key)
{
    // The key goes on top before the lookup, so a negative index would now point one slot off;
    // lua_gettable then replaces the key with the value.
    lua_pushstring(L, key);
    lua_gettable(L, index);
}

// A present field through convert (the value on the stack's top); a missing
// one leaves *out alone. Whether the field was present.
template <typename T, typename Convert>
bool rconvField(lua_State* L, int index, const char* key, T* out, Convert convert)
{
    rconvGet(L, index, key);
    const bool present = !lua_isnil(L, -1);
    if (present) {
        *out = convert(L);
    }
    // A missing field still occupies a slot as nil, so the pop happens in both cases.
    lua_pop(L, 1);
    return present;
}

// A number field (non-numeric values give 0).
bool rconvNumber(lua_State* L, int index, const char* key, double* out)
{
    // lua_tonumber also accepts numeric text, so "12" gives 12.
    return rconvField(L, index, key, out, [](lua_State* state) { return lua_tonumber(state, -1); });
}

void rconvFloat(lua_State* L, int index, const char* key, float* out)
{
    // Starts from the current value, so a missing field writes back what was already there.
    double value = *out;
    rconvNumber(L, index, key, &value);
    *out = static_cast<float>(value);
}

// The default applies only to a missing field: with default 32, nil gives 32, 18.9 gives 18 and
// the text "big" gives 0.
void rconvInt(lua_State* L, int index, const char* key, int defaultValue, int* out)
{
    double value = defaultValue;
    if (rconvNumber(L, index, key, &value)) {
        // Casting a double outside the int range is undefined, so the number is wrapped first:
        // 3000000000 becomes -1294967296.
        value = static_cast<double>(luaconv::truncateInt32(value));
    }
    *out = static_cast<int>(value);
}

// A boolean field (any value but nil and false counts as true).
bool rconvFlag(lua_State* L, int index, const char* key, bool* out)
{
    return rconvField(L, index, key, out, [](lua_State* state) { return lua_toboolean(state, -1) != 0; });
}

// Hands a field to one of the table readers. The reader runs even on nil and its result is
// ignored, because a failed type test leaves *out, and so the caller's default, unchanged.
template <typename T, typename Reader> void rconvNested(lua_State* L, int index, const char* key, T* out, Reader reader)
{
    rconvGet(L, index, key);
    // lua_gettop gives the absolute position the readers require; -1 would shift as soon as they
    // push a key.
    reader(L, lua_gettop(L), out, "");
    lua_pop(L, 1);
}

} // namespace

bool readLuaBlendFunc(lua_State* L, int index, BlendFunc* out, const char*)
{
    if (!L || !out || !lua_istable(L, index)) {
        return false;
    }
    double src = 0;
    double dst = 0;
    rconvNumber(L, index, "src", &src);
    rconvNumber(L, index, "dst", &dst);
    // Narrowing goes through a 64-bit integer, since a direct cast of a negative double to
    // unsigned is undefined; -1 ends as 4294967295.
    out->src = static_cast<GLenum>(static_cast<std::uint32_t>(luaconv::truncate(src)));
    out->dst = static_cast<GLenum>(static_cast<std::uint32_t>(luaconv::truncate(dst)));
    return true;
}

void pushLuaBlendFunc(lua_State* L, const BlendFunc& blend)
{
    lua_newtable(L);
    luaconv::setNumber(L, "src", blend.src);
    luaconv::setNumber(L, "dst", blend.dst);
}

bool readLuaFontDefinition(lua_State* L, int index, FontDefinition* out, const char*)
{
    // Indexing anything but a table could raise a script error out of a
    // native caller that has no protected call around it.
    if (!L || !out || !lua_istable(L, index)) {
        return false;
    }
    rconvGet(L, index, "fontName");
    // Numbers count as names too. lua_tolstring turns the number into text in its stack slot only,
    // so the table's own field is not altered.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* name = lua_tolstring(L, -1, &length);
        // Copied before the pop, while the stack still holds the string; the explicit length keeps
        // embedded zero bytes.
        out->_fontName.assign(name, length);
    } else {
        out->_fontName = "Arial";
    }
    lua_pop(L, 1);
    rconvInt(L, index, "fontSize", 32, &out->_fontSize);
    rconvInt(L, index, "fontAlignmentH", 0, &out->_alignment);
    rconvInt(L, index, "fontAlignmentV", 0, &out->_vertAlignment);
    // White must be stored before the nested read, which writes nothing when the field is not a
    // table.
    out->_fontFillColor = Color3B(255, 255, 255);
    rconvNested(L, index, "fontFillColor", &out->_fontFillColor, readLuaColor3B);
    // No default is set here: without a table in this field the dimensions keep what the caller's
    // struct held.
    rconvNested(L, index, "fontDimensions", &out->_dimensions, readLuaSize);

    auto& shadow = out->_shadow;
    // An absent flag skips the whole group. A flag of false still reads the three keys, with
    // missing ones keeping their earlier values.
    if (rconvFlag(L, index, "shadowEnabled", &shadow._shadowEnabled)) {
        if (shadow._shadowEnabled) {
            // Set before the keys are read so that given keys win: enabled with only shadowBlur =
            // 3 yields offset 5 by 5, blur 3 and opacity 1.
            shadow._shadowOffset = Size(5, 5);
            shadow._shadowBlur = 1;
            shadow._shadowOpacity = 1;
        }
        rconvNested(L, index, "shadowOffset", &shadow._shadowOffset, readLuaSize);
        rconvFloat(L, index, "shadowBlur", &shadow._shadowBlur);
        rconvFloat(L, index, "shadowOpacity", &shadow._shadowOpacity);
    }

    auto& stroke = out->_stroke;
    // The flag is read first because that call also stores it; the second test then sees the new
    // value. When it is false, colour and size stay untouched.
    if (rconvFlag(L, index, "strokeEnabled", &stroke._strokeEnabled) && stroke._strokeEnabled) {
        stroke._strokeColor = Color3B(0, 0, 255);
        stroke._strokeSize = 1;
        rconvNested(L, index, "strokeColor", &stroke._strokeColor, readLuaColor3B);
        rconvFloat(L, index, "strokeSize", &stroke._strokeSize);
    }
    return true;
}

void pushLuaFontDefinition(lua_State* L, const FontDefinition& definition)
{
    lua_newtable(L);
    luaconv::setString(L, "fontName", definition._fontName);
    luaconv::setNumber(L, "fontSize", definition._fontSize);
    luaconv::setNumber(L, "fontAlignmentH", definition._alignment);
    luaconv::setNumber(L, "fontAlignmentV", definition._vertAlignment);
    pushLuaColor3B(L, definition._fontFillColor);
    // setTop pops the colour, which brings the table back to the top for the next key.
    luaconv::setTop(L, "fontFillColor");
    pushLuaSize(L, definition._dimensions);
    luaconv::setTop(L, "fontDimensions");
    luaconv::setBoolean(L, "shadowEnabled", definition._shadow._shadowEnabled);
    pushLuaSize(L, definition._shadow._shadowOffset);
    luaconv::setTop(L, "shadowOffset");
    luaconv::setNumber(L, "shadowBlur", definition._shadow._shadowBlur);
    luaconv::setNumber(L, "shadowOpacity", definition._shadow._shadowOpacity);
    // The stroke keys are written even when the stroke is off, although the reader then ignores
    // them.
    luaconv::setBoolean(L, "strokeEnabled", definition._stroke._strokeEnabled);
    pushLuaColor3B(L, definition._stroke._strokeColor);
    luaconv::setTop(L, "strokeColor");
    luaconv::setNumber(L, "strokeSize", definition._stroke._strokeSize);
}

void pushLuaUniform(lua_State* L, const Uniform& uniform)
{
    lua_newtable(L);
    luaconv::setNumber(L, "location", uniform.location);
    luaconv::setNumber(L, "size", uniform.size);
    luaconv::setNumber(L, "type", uniform.type);
    luaconv::setString(L, "name", uniform.name);
}

void pushLuaVertexAttrib(lua_State* L, const VertexAttrib& attrib)
{
    lua_newtable(L);
    luaconv::setNumber(L, "index", attrib.index);
    luaconv::setNumber(L, "size", attrib.size);
    luaconv::setNumber(L, "type", attrib.type);
    luaconv::setString(L, "name", attrib.name);
}

} // namespace e2d
