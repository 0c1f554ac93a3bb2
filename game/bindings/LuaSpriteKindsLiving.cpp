// The hand-written functions of SpriteMainPlayer: values the scripts give
// that its native operations do not take (the cells of a jump, the frame
// time, the touch point and direction the player already holds). The others
// are generated (tools/luabindgen/modules/tervault.toml).
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/SpriteMainPlayer.h"

namespace e2d {

// Two cells of the jump; the native jump reads its target from the entity.
int lua_e2d_tervault_SpriteMainPlayer_notifyJump(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, notifyJump, 2, 2)
    call.readUnsigned();
    call.readUnsigned();
    E2D_GAME_CHECKED
    self->notifyJump();
    return call.none();
}

int lua_e2d_tervault_SpriteMainPlayer_onTick(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, onTick, 1, 1)
    call.readFloat(); // the frame time; the tick reads the clock itself
    E2D_GAME_CHECKED
    self->onTick();
    return call.none();
}

// The point converts but the native follow reads the touch it already holds.
int lua_e2d_tervault_SpriteMainPlayer_followMouse(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, followMouse, 1, 2)
    call.readVec2();
    const bool walkOnly = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->followMouse(walkOnly);
    return call.none();
}

// The number converts but is not used: the direction is the last
// touchMoveByDir's.
int lua_e2d_tervault_SpriteMainPlayer_followMouseDirMove(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, followMouseDirMove, 1, 2)
    call.readInt();
    const bool walkOnly = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->followMouseDirMove(walkOnly);
    return call.none();
}

} // namespace e2d
