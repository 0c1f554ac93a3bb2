// The hand-written functions of MapBackgroundLayer and AstarPath: static
// native functions that scripts call on an object (argument 1 must be one,
// and a wrong count uses the method text), and the path search from points
// that scripts give in fractions of cells. The others are generated
// (tools/luabindgen/modules/tervault.toml).
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"

namespace e2d {

int lua_e2d_tervault_MapBackgroundLayer_runFadeAction(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, runFadeAction, 1, 1)
    auto* sprite = call.readObject<Sprite>("cc.Sprite");
    E2D_GAME_CHECKED
    MapBackgroundLayer::runFadeAction(sprite);
    return call.none();
}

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

namespace {

template <int (*cost)(int, int, int, int)> int costOf(lua_State* L, const char* method)
{
    gamescript::GameCall call(L, "AstarPath", method);
    if (!call.self<AstarPath>()) {
        return call.invalidSelf();
    }
    if (call.argc() != 4) {
        return call.wrongCount(4);
    }
    int32_t v[4];
    for (int32_t& value : v) {
        value = call.readInt();
    }
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(cost(v[0], v[1], v[2], v[3]));
}

} // namespace

int lua_e2d_tervault_AstarPath_getG(lua_State* L)
{
    return costOf<&AstarPath::getG>(L, "getG");
}

int lua_e2d_tervault_AstarPath_getH(lua_State* L)
{
    return costOf<&AstarPath::getH>(L, "getH");
}

} // namespace e2d
