// The hand-written function of ConfigManager; the others are generated
// (tools/luabindgen/modules/tervault.toml).
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/ConfigManager.h"
#include "world/FrameIndex.h"

namespace e2d {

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

} // namespace e2d
