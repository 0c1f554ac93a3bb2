/*
 * Sets the order in which the engine's script bindings are registered, and registers the audio
 * module separately. Generated classes go in before the hand-written functions that belong with
 * them, both in the main list and in the audio module.
 */
#include "scripting/lua-bindings/support/LuaManualRegistration.h"

#include "scripting/lua-bindings/generated/LuaBindingsAudioengine.h"
#include "scripting/lua-bindings/generated/LuaBindingsCc.h"
#include "scripting/lua-bindings/generated/LuaBindingsCcexp.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

void registerEngineBindings(lua_State* L)
{
    register_all_e2d(L);
    registerGLBindings(L);
    registerManualE2d(L);
    registerModuleManual(L);
    registerMathManual(L);
    register_all_e2d_experimental(L);
    registerExperimentalManual(L);
    registerGLNodeManual(L);
    // The platform bridge's table "LuaObjcBridge" belongs here, between the
    // GL node functions and the deprecated classes.
    registerDeprecatedClasses(L);
    registerDeprecatedManual(L);
}

int register_audioengine_manual(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_e2d_audioengine(L);
        registerAudioEngineManual(L);
        LuaClassIndex::install(L);
    }
    // Removes the value getglobal pushed, which is there even when _G is not a table.
    lua_pop(L, 1);
    return 1;
}

} // namespace e2d
