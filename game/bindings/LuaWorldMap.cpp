// The hand-written function of AstarPath: the path search from points that
// scripts give in fractions of cells. The others are generated
// (tools/luabindgen/modules/tervault.toml).
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/AstarPath.h"

namespace e2d {

// Start and goal as cells, each component truncated to an integer.
int lua_e2d_tervault_AstarPath_findPath(lua_State* L)
{
    E2D_GAME_CALL(AstarPath, findPath, 2, 2)
    const Vec2 start = call.readVec2();
    const Vec2 goal = call.readVec2();
    E2D_GAME_CHECKED
    const auto cell = [](const Vec2& p) {
        return Vec2(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y)));
    };
    return call.result(self->findPath(cell(start), cell(goal)));
}

} // namespace e2d
