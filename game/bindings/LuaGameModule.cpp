#include "bindings/LuaGameModule.h"

#include "bindings/GameScriptCall.h"
#include "connection/MyByteArray.h"
#include "connection/SvrerData.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

extern "C" {
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

// An attribute table deleted by native code (an entity left the store)
// leaves the script values that held it empty.
void forgetDeletedAttributes(SvrerData* data)
{
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        if (LuaStack* stack = engine->getLuaStack()) {
            gamescript::forgetObject(stack->getLuaState(), data, "SvrerData");
        }
    }
}

// Likewise a sprite deleted by native code (the sprite manager's removals).
// Every sprite class shares its user values with SpriteBase.
void forgetDeletedSprite(SpriteBase* sprite)
{
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        if (LuaStack* stack = engine->getLuaStack()) {
            gamescript::forgetObject(stack->getLuaState(), sprite, "SpriteBase");
        }
    }
}

// Likewise an effect deleted by native code (the sprite manager drops one
// it cannot show, removes or clears them).
void forgetDeletedEffect(SpriteThingEffect* effect)
{
    if (LuaEngine* engine = LuaEngine::peekInstance()) {
        if (LuaStack* stack = engine->getLuaStack()) {
            gamescript::forgetObject(stack->getLuaState(), effect, "SpriteThingEffect");
        }
    }
}

// Stores a hand-written function into a class table found by script type;
// a class that is not registered is skipped.
void storeInClass(lua_State* L, const char* type, const char* name, lua_CFunction function)
{
    lua_getfield(L, LUA_REGISTRYINDEX, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_pushcfunction(L, function);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace

int register_all_e2d_tervault_manual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    // Objects native code deletes leave the script values that held them empty.
    SvrerData::setDeleteObserver(forgetDeletedAttributes);
    SpriteBase::setDeleteObserver(forgetDeletedSprite);
    SpriteThingEffect::setDeleteObserver(forgetDeletedEffect);
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    const bool globalsAreATable = lua_istable(L, -1);
    lua_settop(L, top);
    if (globalsAreATable) {
        tolua_open(L);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        gamescript::registerGameClass(L, "MyByteArray", "", nullptr, &typeid(MyByteArray),
                                      {{"readStringByLen", lua_e2d_tervault_MyByteArray_readStringByLen}});
        lua_register_e2d_tervault_MsgManager(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
    }
    storeInClass(L, "MsgManager", "connectSocketAsync", lua_e2d_tervault_MsgManager_connectSocketAsync);
    storeInClass(L, "CacheMgr", "addImageAsync", lua_e2d_tervault_CacheMgr_addImageAsync);
    storeInClass(L, "AnimationManager", "doAnimateAsync", lua_e2d_tervault_AnimationManager_doAnimateAsync);
    storeInClass(L, "DownloaderManager", "requestAddWithCallBack",
                 lua_e2d_tervault_DownloaderManager_requestAddWithCallBack);
    // Method lookup learns the new classes, and forgets answers the stored
    // functions may change.
    LuaClassIndex::install(L);
    LuaClassIndex::flush(L);
    lua_settop(L, top);
    return 0;
}

} // namespace e2d
