/*
 * Converts animation ranges, a name with a start and an end index, to and from script tables.
 */
#include "scripting/lua-bindings/conversions/LuaTimelineConversions.h"

#include "scripting/lua-bindings/conversions/LuaConversionSupport.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

int timelineIndex(lua_State* L, int index, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, index);
    int value = 0;
    // Tests the actual type because lua_tonumber would also convert numeric text; here "5" gives
    // 0, while 5.9 gives 5.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        value = luaconv::truncateInt32(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
    return value;
}

} // namespace

bool readLuaAnimationInfo(lua_State* L, int index, studio::timeline::AnimationInfo* out, const char*)
{
    // Checked before any field access, so a value that is not a table leaves *out unchanged.
    if (!L || !out || !lua_istable(L, index)) {
        return false;
    }
    luaconv::readStringField(L, index, "name", &out->name);
    out->startIndex = timelineIndex(L, index, "startIndex");
    out->endIndex = timelineIndex(L, index, "endIndex");
    return true;
}

void pushLuaAnimationInfo(lua_State* L, const studio::timeline::AnimationInfo& info)
{
    lua_newtable(L);
    luaconv::setString(L, "name", info.name);
    luaconv::setNumber(L, "startIndex", info.startIndex);
    luaconv::setNumber(L, "endIndex", info.endIndex);
}

} // namespace e2d
