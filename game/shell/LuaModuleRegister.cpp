/*
 * Installs the script modules on a Lua state by running one registration function after another,
 * with the game's own two last and only if "_G" is a table. There is no error path: a state
 * without that table still gets the engine calls and the same return value.
 */
#include "shell/LuaModuleRegister.h"

#include "bindings/LuaGameModule.h"
#include "scripting/lua-bindings/audio/LuaSimpleAudioEngine.h"
#include "scripting/lua-bindings/extensions/LuaExtensionManual.h"
#include "scripting/lua-bindings/network/LuaNetworkModule.h"
#include "scripting/lua-bindings/spine/LuaSpineManual.h"
#include "scripting/lua-bindings/studio/LuaStudioManual.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/ui/LuaUIManual.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

int lua_module_register(lua_State* L)
{
    const int top = lua_gettop(L);
    // The engine's modules, each of which checks "_G" itself.
    register_simplesound_module(L);
    register_network_module(L);
    register_studio_module(L);
    register_ui_module(L);
    register_extension_module(L);
    register_spine_module(L);
    register_audioengine_manual(L);

    lua_getglobal(L, "_G");
    const bool globalsAreATable = lua_istable(L, -1);
    // The type has to be read before this, since it drops the pushed "_G" value along with
    // anything left above the entry height.
    lua_settop(L, top);
    if (globalsAreATable) {
        register_all_e2d_tervault(L);
        register_all_e2d_tervault_manual(L);
    }
    return 1;
}

} // namespace e2d
