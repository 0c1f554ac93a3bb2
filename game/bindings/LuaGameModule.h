#pragma once
// The game's classes for scripts, in the script module "cc" under their bare
// class names ("SvrerData", not "cc.SvrerData"). register_all_e2d_tervault
// registers the uniform classes in a fixed order; register_all_e2d_tervault_manual
// then adds the hand-written part (MsgManager, MyByteArray:readStringByLen
// and the four functions that call a script function back). The shell runs
// both after the engine's modules and before the first script.
// Main thread only.

struct lua_State;

namespace e2d {

// Both leave the stack as they found it. The first returns 1, the second 0.
int register_all_e2d_tervault(lua_State* L);
int register_all_e2d_tervault_manual(lua_State* L);

// One registration per class (called by register_all_e2d_tervault in order).
int lua_register_e2d_tervault_ProcMsgMgr(lua_State* L);
int lua_register_e2d_tervault_AnimationManager(lua_State* L);
int lua_register_e2d_tervault_ConfigManager(lua_State* L);
int lua_register_e2d_tervault_SpriteThingEffect(lua_State* L);
int lua_register_e2d_tervault_FrameData(lua_State* L);
int lua_register_e2d_tervault_SpriteBase(lua_State* L);
int lua_register_e2d_tervault_SpriteThing(lua_State* L);
int lua_register_e2d_tervault_SpriteMainPlayer(lua_State* L);
int lua_register_e2d_tervault_LuaObjectBridge(lua_State* L);
int lua_register_e2d_tervault_SpriteTrap(lua_State* L);
int lua_register_e2d_tervault_AstarPath(lua_State* L);
int lua_register_e2d_tervault_SvrerData(lua_State* L);
int lua_register_e2d_tervault_MyByteArray(lua_State* L);
int lua_register_e2d_tervault_SpriteManager(lua_State* L);
int lua_register_e2d_tervault_SceneGame(lua_State* L);
int lua_register_e2d_tervault_SpriteEffectShader(lua_State* L);
int lua_register_e2d_tervault_CacheMgr(lua_State* L);
int lua_register_e2d_tervault_DataBase64(lua_State* L);
int lua_register_e2d_tervault_SpriteFollow(lua_State* L);
int lua_register_e2d_tervault_DownloaderManager(lua_State* L);
int lua_register_e2d_tervault_GameUtils(lua_State* L);
int lua_register_e2d_tervault_SpriteMonster(lua_State* L);
int lua_register_e2d_tervault_ActionData(lua_State* L);
int lua_register_e2d_tervault_SpriteItem(lua_State* L);
int lua_register_e2d_tervault_MapBackgroundLayer(lua_State* L);

// The hand-written part's pieces.
int lua_register_e2d_tervault_MsgManager(lua_State* L);
int lua_e2d_tervault_MyByteArray_readStringByLen(lua_State* L);
int lua_e2d_tervault_MsgManager_connectSocketAsync(lua_State* L);
int lua_e2d_tervault_CacheMgr_addImageAsync(lua_State* L);
int lua_e2d_tervault_AnimationManager_doAnimateAsync(lua_State* L);
int lua_e2d_tervault_DownloaderManager_requestAddWithCallBack(lua_State* L);

} // namespace e2d
