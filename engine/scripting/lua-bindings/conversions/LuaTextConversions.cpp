/*
 * Reads a font configuration from a script table and writes one back, fetching each field by key
 * and substituting a default when it is missing or, for some fields, has the wrong type.
 */
#include "scripting/lua-bindings/conversions/LuaTextConversions.h"

#include "scripting/lua-bindings/conversions/LuaConversionSupport.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// A present field as a number (non-numeric values give 0), else the default.
double textNumber(lua_State* L, int index, const char* key, double defaultValue)
{
    lua_pushstring(L, key);
    lua_gettable(L, index);
    // Only nil selects the default; text that is not numeric gives 0 even where the default is
    // something else.
    const double value = lua_isnil(L, -1) ? defaultValue : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

int textInteger(lua_State* L, int index, const char* key, int defaultValue)
{
    return luaconv::truncateInt32(textNumber(L, index, key, defaultValue));
}

} // namespace

bool readLuaTTFConfig(lua_State* L, int index, TTFConfig* out, const char*)
{
    if (!L || !out || !lua_istable(L, index)) {
        return false;
    }
    luaconv::readStringField(L, index, "fontFilePath", &out->fontFilePath);

    // The size is a float in the struct but passes through an integer, so 24.5 reads as 24.
    out->fontSize = static_cast<float>(textInteger(L, index, "fontSize", 0));
    out->glyphs = textInteger(L, index, "glyphs", static_cast<int>(GlyphSet::PRINTABLE_ASCII));

    // The text stays owned by the table, which keeps the string alive.
    lua_pushstring(L, "customGlyphs");
    lua_gettable(L, index);
    // Numbers are refused here: lua_tostring would create a new string in the stack slot only, and
    // nothing would keep it alive after the pop.
    out->customGlyphs = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    lua_pushstring(L, "distanceFieldEnabled");
    lua_gettable(L, index);
    // Stricter than a truth test: 1 or the text "true" leaves the field off.
    out->distanceFieldEnabled = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);

    out->outlineSize = textInteger(L, index, "outlineSize", 0);
    return true;
}

void pushLuaTTFConfig(lua_State* L, const TTFConfig& config)
{
    lua_newtable(L);
    luaconv::setString(L, "fontFilePath", config.fontFilePath);
    luaconv::setNumber(L, "fontSize", config.fontSize);
    luaconv::setNumber(L, "glyphs", config.glyphs);
    // The pointer may be null, and building a std::string from null is undefined.
    luaconv::setString(L, "customGlyphs", config.customGlyphs ? config.customGlyphs : "");
    luaconv::setBoolean(L, "distanceFieldEnabled", config.distanceFieldEnabled);
    luaconv::setNumber(L, "outlineSize", config.outlineSize);
}

} // namespace e2d
