#pragma once
// The game's classes for scripts, in the script module "cc" under their bare
// class names ("SvrerData", not "cc.SvrerData"). register_all_e2d_tervault
// (generated, with the registration of every class) registers the uniform
// classes in a fixed order; register_all_e2d_tervault_manual
// then adds the hand-written part (MsgManager, MyByteArray:readStringByLen
// and the four functions that call a script function back). The shell runs
// both after the engine's modules and before the first script.
// Main thread only.

#include "bindings/generated/LuaBindingsTervault.h"

struct lua_State;

namespace e2d {

// Leaves the stack as it found it; returns 0.
int register_all_e2d_tervault_manual(lua_State* L);

// The hand-written part's pieces.
int lua_register_e2d_tervault_MsgManager(lua_State* L);
int lua_e2d_tervault_MyByteArray_readStringByLen(lua_State* L);
int lua_e2d_tervault_MsgManager_connectSocketAsync(lua_State* L);
int lua_e2d_tervault_CacheMgr_addImageAsync(lua_State* L);
int lua_e2d_tervault_AnimationManager_doAnimateAsync(lua_State* L);
int lua_e2d_tervault_DownloaderManager_requestAddWithCallBack(lua_State* L);

} // namespace e2d
