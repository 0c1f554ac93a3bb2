#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "download/DownloaderManager.h"
#include "world/AnimationManager.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/FrameData.h"

namespace e2d {

namespace {

E2D_GAME_INSTANCE(AnimationManager, getInstance)
E2D_GAME_STATIC_ACTION(AnimationManager, destoryInstance)
E2D_GAME_INSTANCE(CacheMgr, getInstance)
E2D_GAME_STATIC_ACTION(CacheMgr, destoryInstance)
E2D_GAME_INSTANCE(DownloaderManager, getInstance)
E2D_GAME_STATIC_ACTION(DownloaderManager, destoryInstance)
E2D_GAME_INSTANCE(ConfigManager, getInstance)
E2D_GAME_STATIC_ACTION(ConfigManager, destoryInstance)

} // namespace

int lua_register_e2d_tervault_AnimationManager(lua_State* L)
{
    gamescript::registerGameClass(L, "AnimationManager", "", nullptr, &typeid(AnimationManager),
                                  {
                                      {"getInstance", lua_e2d_tervault_AnimationManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_AnimationManager_destoryInstance},
                                  });
    return 1;
}

int lua_register_e2d_tervault_ConfigManager(lua_State* L)
{
    gamescript::registerGameClass(L, "ConfigManager", "", nullptr, &typeid(ConfigManager),
                                  {
                                      {"getInstance", lua_e2d_tervault_ConfigManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_ConfigManager_destoryInstance},
                                  });
    return 1;
}

int lua_register_e2d_tervault_FrameData(lua_State* L)
{
    gamescript::registerGameClass(L, "FrameData", "", nullptr, &typeid(FrameData), {});
    return 1;
}

int lua_register_e2d_tervault_CacheMgr(lua_State* L)
{
    gamescript::registerGameClass(L, "CacheMgr", "", nullptr, &typeid(CacheMgr),
                                  {
                                      {"getInstance", lua_e2d_tervault_CacheMgr_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_CacheMgr_destoryInstance},
                                  });
    return 1;
}

int lua_register_e2d_tervault_DownloaderManager(lua_State* L)
{
    gamescript::registerGameClass(L, "DownloaderManager", "", nullptr, &typeid(DownloaderManager),
                                  {
                                      {"getInstance", lua_e2d_tervault_DownloaderManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_DownloaderManager_destoryInstance},
                                  });
    return 1;
}

} // namespace e2d
