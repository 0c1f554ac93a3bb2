// Tile GIDs of a tile layer, tile properties of a map, and polygons traced
// around the opaque part of an image for scripts. Traced polygons belong to
// the script value they are pushed as and are freed by its collector.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/sprites/AutoPolygon.h"
#include "2d/sprites/PolygonInfo.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Value.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

namespace e2d::manual {

namespace {

int collectAutoPolygon(lua_State* L)
{
    delete static_cast<AutoPolygon*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

} // namespace

int lua_e2d_TMXLayer_getTileGIDAt(lua_State* L)
{
    const char* name = "cc.TMXLayer:getTileGIDAt";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF2, name, argc, 1);
    }
    auto* layer = self<TMXLayer>(L, "cc.TMXLayer", name);
    Vec2 position;
    std::int32_t given = 0;
    const bool positionRead = readLuaVec2(L, 2, &position);
    const bool flagsRead = argc == 1 || readLuaInt32(L, 3, &given);
    if (!positionRead || !flagsRead) {
        return 0;
    }
    std::uint32_t flags = 0;
    const std::uint32_t gid = layer->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    // The flag bits as a signed number: the highest one reads as negative.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int32_t>(flags)));
    return 2;
}

// The layer keeps one GID per cell, so the new array always has one entry
// per cell: entries past the table's length are 0, and entries past the
// layer's last cell are not read.
int lua_e2d_TMXLayer_setTiles(lua_State* L)
{
    const char* name = "cc.TMXLayer:setTiles";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF2, name, argc, 1);
    }
    auto* layer = self<TMXLayer>(L, "cc.TMXLayer", name);
    const std::size_t length = lua_istable(L, 2) ? lua_objlen(L, 2) : 0;
    if (length == 0) {
        return luaL_error(L, "Table's len equal 0");
    }
    const Size& size = layer->getLayerSize();
    const std::size_t cells = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    if (cells == 0) {
        return returnSelf(L);
    }
    auto* tiles = new (std::nothrow) std::uint32_t[cells]();
    if (!tiles) {
        return luaL_error(L, "Allocate uint32_t array in the lua_e2d_TMXLayer_setTiles failed!");
    }
    const std::size_t filled = std::min(length, cells);
    for (std::size_t i = 0; i < filled; ++i) {
        tiles[i] = toUint32(tolua_tofieldnumber(L, 2, static_cast<int>(i + 1), 0));
    }
    layer->setTiles(tiles);
    return returnSelf(L);
}

int lua_e2d_TMXTiledMap_getPropertiesForGID(lua_State* L)
{
    const char* name = "cc.TMXTiledMap:getPropertiesForGID";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF2, name, argc, 1);
    }
    auto* map = self<TMXTiledMap>(L, "cc.TMXTiledMap", name);
    std::int32_t gid = 0;
    if (!readLuaInt32(L, 2, &gid)) {
        return 0;
    }
    const Value properties = map->getPropertiesForGID(gid);
    if (properties.isNull() || !pushLuaValue(L, properties)) {
        lua_pushnil(L);
    }
    return 1;
}

int lua_e2d_AutoPolygon_generatePolygon(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 4) {
        return countError(L, kCountF4, "cc.AutoPolygon:generatePolygon", argc, 1);
    }
    std::string file;
    Rect rect = Rect::ZERO;
    double epsilon = AutoPolygon::kDefaultEpsilon;
    double threshold = AutoPolygon::kDefaultThreshold;
    bool ok = readLuaStdString(L, 2, &file);
    ok = (argc < 2 || readLuaRect(L, 3, &rect)) && ok;
    ok = (argc < 3 || readLuaNumber(L, 4, &epsilon)) && ok;
    ok = (argc < 4 || readLuaNumber(L, 5, &threshold)) && ok;
    if (!ok) {
        return argumentsError(L, "lua_e2d_AutoPolygon_generatePolygon");
    }
    const PolygonInfo polygon =
        AutoPolygon::generatePolygon(file, rect, static_cast<float>(epsilon), static_cast<float>(threshold));
    pushOwnedValue(L, new (std::nothrow) PolygonInfo(polygon), "cc.PolygonInfo");
    return 1;
}

void registerAutoPolygonCollector(lua_State* L)
{
    setCollector(L, "cc.AutoPolygon", collectAutoPolygon);
}

} // namespace e2d::manual
