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

} // namespace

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

int lua_e2d_tervault_CacheMgr_addImage(lua_State* L)
{
    E2D_GAME_CALL(CacheMgr, addImage, 1, 2)
    const std::string path = call.readString();
    const bool retain = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    return call.object(self->addImage(path, retain), "cc.Texture2D");
}

namespace {

// --- AnimationManager ------------------------------------------------------

// --- ConfigManager ---------------------------------------------------------

} // namespace

int lua_e2d_tervault_ConfigManager_loadBizConfig(lua_State* L)
{
    E2D_GAME_CALL(ConfigManager, loadBizConfig, 2, 2)
    const uint32_t type = call.readUnsigned();
    const std::string file = call.readString();
    E2D_GAME_CHECKED
    self->loadBizConfig(static_cast<int32_t>(type), file);
    return call.none();
}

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

namespace {

// --- FrameData ---------------------------------------------------------------

#define E2D_FRAME_FIELD(method, T)                                                                                     \
    int lua_e2d_tervault_FrameData_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        E2D_GAME_CALL(FrameData, method, 0, 0)                                                                         \
        return call.result(static_cast<T>(self->method()));                                                            \
    }

} // namespace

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

int lua_e2d_tervault_DownloaderManager_decompress(lua_State* L)
{
    E2D_GAME_CALL(DownloaderManager, decompress, 1, 1)
    const std::string archive = call.readString();
    E2D_GAME_CHECKED
    return call.result(DownloaderManager::decompress(archive));
}

} // namespace e2d
