#include "bindings/LuaModuleRegister.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

int lua_module_register(lua_State* L)
{
    const int top = lua_gettop(L);
    // The engine's modules, each of which needs "_G" itself.
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The game's classes and hand-written bindings.
    }
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
