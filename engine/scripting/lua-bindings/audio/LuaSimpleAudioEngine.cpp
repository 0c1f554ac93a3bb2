/*
 * Runs the generated registration and then installs the class index, both only if the global "_G"
 * is a table, and leaves the stack balanced.
 */
#include "scripting/lua-bindings/audio/LuaSimpleAudioEngine.h"

#include "scripting/lua-bindings/generated/LuaBindingsSimplesound.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

int register_simplesound_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_e2d_simplesound(L);
        LuaClassIndex::install(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace e2d
