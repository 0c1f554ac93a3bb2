#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"
#include "world/SceneGame.h"
#include "world/SpriteManager.h"

namespace e2d {

int lua_register_e2d_tervault_AstarPath(lua_State* L)
{
    gamescript::registerGameClass(L, "AstarPath", "", nullptr, &typeid(AstarPath), {});
    return 1;
}

int lua_register_e2d_tervault_SpriteManager(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteManager", "", nullptr, &typeid(SpriteManager), {});
    return 1;
}

int lua_register_e2d_tervault_SceneGame(lua_State* L)
{
    gamescript::registerGameClass(L, "SceneGame", "cc.Scene", nullptr, &typeid(SceneGame), {});
    return 1;
}

int lua_register_e2d_tervault_MapBackgroundLayer(lua_State* L)
{
    gamescript::registerGameClass(L, "MapBackgroundLayer", "", nullptr, &typeid(MapBackgroundLayer), {});
    return 1;
}

} // namespace e2d
