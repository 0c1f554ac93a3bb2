#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "download/DownloaderManager.h"
#include "renderer/Texture2D.h"
#include "world/AnimationManager.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// --- CacheMgr --------------------------------------------------------------

E2D_GAME_INSTANCE(CacheMgr, getInstance)
E2D_GAME_STATIC_ACTION(CacheMgr, destoryInstance)

int lua_e2d_tervault_CacheMgr_addSpriteFrames(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, addSpriteFrames, 2, 3)
    const std::string plist = call.readString();
    const std::string texture = call.readString();
    const bool retain = call.argc() >= 3 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->addSpriteFrames(plist, texture, retain);
    return call.none();
}

E2D_GAME_SETTER(CacheMgr, removeSpriteFramesFromFile, readString)
E2D_GAME_ACTION(CacheMgr, removeUnusedSpriteFrames)
E2D_GAME_ACTION(CacheMgr, removeAllFrames)

int lua_e2d_tervault_CacheMgr_isFramesLoaded(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, isFramesLoaded, 1, 1)
    const std::string plist = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->isFramesLoaded(plist));
}

int lua_e2d_tervault_CacheMgr_addImage(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, addImage, 1, 2)
    const std::string path = call.readString();
    const bool retain = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    return call.object(self->addImage(path, retain), "cc.Texture2D");
}

int lua_e2d_tervault_CacheMgr_getTextureForKey(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, getTextureForKey, 1, 1)
    const std::string key = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getTextureForKey(key), "cc.Texture2D");
}

E2D_GAME_SETTER(CacheMgr, removeTextureForKey, readString)
E2D_GAME_ACTION(CacheMgr, removeUnusedTextures)

int lua_e2d_tervault_CacheMgr_haveCallBack(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, haveCallBack, 1, 1)
    const std::string path = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->haveCallBack(path));
}

E2D_GAME_SETTER(CacheMgr, unbindImageAsync, readString)

// --- AnimationManager ------------------------------------------------------

E2D_GAME_INSTANCE(AnimationManager, getInstance)
E2D_GAME_STATIC_ACTION(AnimationManager, destoryInstance)
E2D_GAME_ACTION(AnimationManager, removeAllAnimation)

// --- ConfigManager ---------------------------------------------------------

E2D_GAME_NEW(ConfigManager)
E2D_GAME_INSTANCE(ConfigManager, getInstance)
E2D_GAME_STATIC_ACTION(ConfigManager, destoryInstance)

int lua_e2d_tervault_ConfigManager_loadBizConfig(lua_State* L)
{
    E2D_GAME_CALL(ConfigManager, loadBizConfig, 2, 2)
    const uint32_t type = call.readUnsigned();
    const std::string file = call.readString();
    E2D_GAME_CHECKED
    self->loadBizConfig(static_cast<int32_t>(type), file);
    return call.none();
}

E2D_GAME_SETTER(ConfigManager, loadActionConfig, readString)

int lua_e2d_tervault_ConfigManager_getFrameData(lua_State* L)
{
    E2D_GAME_CALL(ConfigManager, getFrameData, 2, 2)
    const uint32_t type = call.readUnsigned();
    const int32_t id = call.readInt();
    E2D_GAME_CHECKED
    return call.object(self->getFrameData(static_cast<int32_t>(type), id), "FrameData");
}

int lua_e2d_tervault_ConfigManager_getConfigData(lua_State* L)
{
    E2D_GAME_CALL(ConfigManager, getConfigData, 4, 4)
    const uint32_t type = call.readUnsigned();
    const int32_t id = call.readInt();
    const int16_t direction = call.readShort();
    const int16_t frame = call.readShort();
    E2D_GAME_CHECKED
    return call.result(self->getConfigData(static_cast<int32_t>(type), id, direction, frame));
}

// Frame indexes have no script type: a found one leaves the id argument as
// the result, a missing one gives nil, so scripts use it as a presence test.
int lua_e2d_tervault_ConfigManager_getFrameIndex(lua_State* L)
{
    E2D_GAME_CALL(ConfigManager, getFrameIndex, 1, 1)
    const uint8_t id = call.readByte();
    E2D_GAME_CHECKED
    if (!self->getFrameIndex(id)) {
        lua_pushnil(L);
    }
    return 1;
}

// --- FrameData ---------------------------------------------------------------

E2D_GAME_NEW(FrameData)

#define E2D_FRAME_FIELD(method, T)                                                                                     \
    int lua_e2d_tervault_FrameData_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        E2D_GAME_CALL(FrameData, method, 0, 0)                                                                         \
        return call.result(static_cast<T>(self->method()));                                                            \
    }

E2D_FRAME_FIELD(BinID, uint32_t)
E2D_FRAME_FIELD(FileID, uint8_t)
E2D_FRAME_FIELD(DirCount, uint8_t)
E2D_FRAME_FIELD(KeyFrameCount, uint8_t)
E2D_FRAME_FIELD(FrameCount, uint16_t)
E2D_FRAME_FIELD(getHight, uint32_t)
E2D_FRAME_FIELD(Rotated, uint8_t)

int lua_e2d_tervault_FrameData_GetValue(lua_State* L)
{
    E2D_GAME_CALL(FrameData, GetValue, 3, 3)
    const auto direction = static_cast<int8_t>(call.readChar());
    const int16_t frame = call.readShort();
    const auto field = static_cast<int8_t>(call.readChar());
    E2D_GAME_CHECKED
    return call.result(static_cast<int16_t>(self->GetValue(direction, frame, field)));
}

// --- DownloaderManager -------------------------------------------------------

E2D_GAME_INSTANCE(DownloaderManager, getInstance)
E2D_GAME_STATIC_ACTION(DownloaderManager, destoryInstance)
E2D_GAME_SETTER(DownloaderManager, setDownUrl, readString)
E2D_GAME_SETTER(DownloaderManager, setDownloaderSavePath, readString)
E2D_GAME_SETTER(DownloaderManager, setCanForceDown, readBool)
E2D_GAME_GETTER(DownloaderManager, getMaxDownCount)
E2D_GAME_SETTER(DownloaderManager, setMaxDownCount, readInt)
E2D_GAME_GETTER(DownloaderManager, getWaitDownDount)
E2D_GAME_ACTION(DownloaderManager, queueDowload)
E2D_GAME_ACTION(DownloaderManager, clearDown)

// A process-wide flag: the object is not used.
int lua_e2d_tervault_DownloaderManager_setCanDownload(lua_State* L)
{
    GameCall call(L, "DownloaderManager", "setCanDownload");
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const bool allowed = call.readBool();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    DownloaderManager::setCanDownload(allowed);
    return call.none();
}

int lua_e2d_tervault_DownloaderManager_requestAdd(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, requestAdd, 1, 2)
    const std::string file = call.readString();
    const bool reset = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    return call.result(self->requestAdd(file, reset));
}

int lua_e2d_tervault_DownloaderManager_getDownLoaderState(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, getDownLoaderState, 1, 1)
    const std::string file = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->getDownLoaderState(file));
}

int lua_e2d_tervault_DownloaderManager_setDownLoadState(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, setDownLoadState, 2, 2)
    const std::string file = call.readString();
    const int32_t state = call.readInt();
    E2D_GAME_CHECKED
    self->setDownLoadState(file, state);
    return call.none();
}

int lua_e2d_tervault_DownloaderManager_remDownFile(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, remDownFile, 2, 2)
    const std::string file = call.readString();
    const bool dropListeners = call.readBool();
    E2D_GAME_CHECKED
    self->remDownFile(file, dropListeners);
    return call.none();
}

int lua_e2d_tervault_DownloaderManager_decompress(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, decompress, 1, 1)
    const std::string archive = call.readString();
    E2D_GAME_CHECKED
    return call.result(DownloaderManager::decompress(archive));
}

} // namespace

int lua_register_e2d_tervault_CacheMgr(lua_State* L)
{
    gamescript::registerGameClass(
        L, "CacheMgr", "", nullptr, &typeid(CacheMgr),
        {
            {"getInstance", lua_e2d_tervault_CacheMgr_getInstance},
            {"destoryInstance", lua_e2d_tervault_CacheMgr_destoryInstance},
            {"addSpriteFrames", lua_e2d_tervault_CacheMgr_addSpriteFrames},
            {"removeSpriteFramesFromFile", lua_e2d_tervault_CacheMgr_removeSpriteFramesFromFile},
            {"removeUnusedSpriteFrames", lua_e2d_tervault_CacheMgr_removeUnusedSpriteFrames},
            {"removeAllFrames", lua_e2d_tervault_CacheMgr_removeAllFrames},
            {"isFramesLoaded", lua_e2d_tervault_CacheMgr_isFramesLoaded},
            {"addImage", lua_e2d_tervault_CacheMgr_addImage},
            {"getTextureForKey", lua_e2d_tervault_CacheMgr_getTextureForKey},
            {"removeTextureForKey", lua_e2d_tervault_CacheMgr_removeTextureForKey},
            {"removeUnusedTextures", lua_e2d_tervault_CacheMgr_removeUnusedTextures},
            {"haveCallBack", lua_e2d_tervault_CacheMgr_haveCallBack},
            {"unbindImageAsync", lua_e2d_tervault_CacheMgr_unbindImageAsync},
        });
    return 1;
}

int lua_register_e2d_tervault_AnimationManager(lua_State* L)
{
    gamescript::registerGameClass(L, "AnimationManager", "", nullptr, &typeid(AnimationManager),
                                  {
                                      {"getInstance", lua_e2d_tervault_AnimationManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_AnimationManager_destoryInstance},
                                      {"removeAllAnimation", lua_e2d_tervault_AnimationManager_removeAllAnimation},
                                  });
    return 1;
}

int lua_register_e2d_tervault_ConfigManager(lua_State* L)
{
    gamescript::registerGameClass(L, "ConfigManager", "", gamescript::collectObject<ConfigManager>,
                                  &typeid(ConfigManager),
                                  {
                                      {"new", lua_e2d_tervault_ConfigManager_constructor},
                                      {"getInstance", lua_e2d_tervault_ConfigManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_ConfigManager_destoryInstance},
                                      {"loadBizConfig", lua_e2d_tervault_ConfigManager_loadBizConfig},
                                      {"loadActionConfig", lua_e2d_tervault_ConfigManager_loadActionConfig},
                                      {"getFrameData", lua_e2d_tervault_ConfigManager_getFrameData},
                                      {"getConfigData", lua_e2d_tervault_ConfigManager_getConfigData},
                                      {"getFrameIndex", lua_e2d_tervault_ConfigManager_getFrameIndex},
                                  });
    return 1;
}

int lua_register_e2d_tervault_FrameData(lua_State* L)
{
    gamescript::registerGameClass(L, "FrameData", "", gamescript::collectObject<FrameData>, &typeid(FrameData),
                                  {
                                      {"new", lua_e2d_tervault_FrameData_constructor},
                                      {"BinID", lua_e2d_tervault_FrameData_BinID},
                                      {"FileID", lua_e2d_tervault_FrameData_FileID},
                                      {"DirCount", lua_e2d_tervault_FrameData_DirCount},
                                      {"KeyFrameCount", lua_e2d_tervault_FrameData_KeyFrameCount},
                                      {"FrameCount", lua_e2d_tervault_FrameData_FrameCount},
                                      {"getHight", lua_e2d_tervault_FrameData_getHight},
                                      {"Rotated", lua_e2d_tervault_FrameData_Rotated},
                                      {"GetValue", lua_e2d_tervault_FrameData_GetValue},
                                  });
    return 1;
}

int lua_register_e2d_tervault_DownloaderManager(lua_State* L)
{
    gamescript::registerGameClass(
        L, "DownloaderManager", "", nullptr, &typeid(DownloaderManager),
        {
            {"getInstance", lua_e2d_tervault_DownloaderManager_getInstance},
            {"destoryInstance", lua_e2d_tervault_DownloaderManager_destoryInstance},
            {"setDownUrl", lua_e2d_tervault_DownloaderManager_setDownUrl},
            {"setDownloaderSavePath", lua_e2d_tervault_DownloaderManager_setDownloaderSavePath},
            {"setCanDownload", lua_e2d_tervault_DownloaderManager_setCanDownload},
            {"setCanForceDown", lua_e2d_tervault_DownloaderManager_setCanForceDown},
            {"getMaxDownCount", lua_e2d_tervault_DownloaderManager_getMaxDownCount},
            {"setMaxDownCount", lua_e2d_tervault_DownloaderManager_setMaxDownCount},
            {"getWaitDownDount", lua_e2d_tervault_DownloaderManager_getWaitDownDount},
            {"requestAdd", lua_e2d_tervault_DownloaderManager_requestAdd},
            {"queueDowload", lua_e2d_tervault_DownloaderManager_queueDowload},
            {"getDownLoaderState", lua_e2d_tervault_DownloaderManager_getDownLoaderState},
            {"setDownLoadState", lua_e2d_tervault_DownloaderManager_setDownLoadState},
            {"remDownFile", lua_e2d_tervault_DownloaderManager_remDownFile},
            {"clearDown", lua_e2d_tervault_DownloaderManager_clearDown},
            {"decompress", lua_e2d_tervault_DownloaderManager_decompress},
        });
    return 1;
}

} // namespace e2d
