/*
 * Adds the generated studio classes first and the skeleton node additions second, then installs
 * and flushes the class index; all of it is skipped when "_G" is not a table.
 */
#include "scripting/lua-bindings/LuaStudioManual.h"

#include "scripting/lua-bindings/LuaClassIndex.h"
#include "scripting/lua-bindings/LuaSkeletonNodeManual.h"
#include "scripting/lua-bindings/generated/LuaBindingsCcs.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

int register_studio_module(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_e2d_studio(L);
        registerSkeletonNodeManual(L);
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
