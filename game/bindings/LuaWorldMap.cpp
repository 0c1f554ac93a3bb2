#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/SvrerData.h"
#include "world/AstarPath.h"
#include "world/MapBackgroundLayer.h"
#include "world/SceneGame.h"
#include "world/SpriteBase.h"
#include "world/SpriteFollow.h"
#include "world/SpriteManager.h"
#include "world/SpriteThing.h"
#include "world/SpriteThingEffect.h"
#include "world/SpriteTrap.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// --- MapBackgroundLayer ----------------------------------------------------

} // namespace

int lua_e2d_tervault_MapBackgroundLayer_attach(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, attach, 1, 1)
    auto* layer = call.readObject<Layer>("cc.Layer");
    E2D_GAME_CHECKED
    if (layer) {
        self->attach(layer);
    }
    return call.none();
}

namespace {

// The member readers.
#define E2D_MAP_FIELD(method, getter)                                                                                  \
    int lua_e2d_tervault_MapBackgroundLayer_##method(lua_State* L)                                                     \
    {                                                                                                                  \
        E2D_GAME_CALL(MapBackgroundLayer, method, 0, 0)                                                                \
        return call.result(self->getter());                                                                            \
    }

} // namespace

E2D_MAP_FIELD(Attached, isAttached)

E2D_MAP_FIELD(MapID, getMapID)

E2D_MAP_FIELD(MapName, getMapName)

E2D_MAP_FIELD(PixesWidth, getPixesWidth)

E2D_MAP_FIELD(PixesHeight, getPixesHeight)

E2D_MAP_FIELD(LogicWidth, getLogicWidth)

E2D_MAP_FIELD(LogicHeight, getLogicHeight)

E2D_MAP_FIELD(ScreenPoint, getScreenPoint)

namespace {

// Queries of one cell (x, y as unsigned numbers).
template <typename R, R (MapBackgroundLayer::*query)(int, int) const> int cellQuery(lua_State* L, const char* method)
{
    GameCall call(L, "MapBackgroundLayer", method);
    auto* self = call.self<MapBackgroundLayer>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result((self->*query)(static_cast<int>(x), static_cast<int>(y)));
}

} // namespace

int lua_e2d_tervault_MapBackgroundLayer_logicPos2PixesPos(lua_State* L)
{
    return cellQuery<Vec2, &MapBackgroundLayer::logicPos2PixesPos>(L, "logicPos2PixesPos");
}

int lua_e2d_tervault_MapBackgroundLayer_posIsInMap(lua_State* L)
{
    return cellQuery<bool, &MapBackgroundLayer::posIsInMap>(L, "posIsInMap");
}

int lua_e2d_tervault_MapBackgroundLayer_getLogicBlock(lua_State* L)
{
    return cellQuery<bool, &MapBackgroundLayer::getLogicBlock>(L, "getLogicBlock");
}

int lua_e2d_tervault_MapBackgroundLayer_getLogicState(lua_State* L)
{
    GameCall call(L, "MapBackgroundLayer", "getLogicState");
    auto* self = call.self<MapBackgroundLayer>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(static_cast<uint32_t>(self->getLogicState(static_cast<int>(x), static_cast<int>(y))));
}

int lua_e2d_tervault_MapBackgroundLayer_checkCellIsAlpha(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, checkCellIsAlpha, 2, 3)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const bool below = call.argc() >= 3 ? call.readBool() : false;
    E2D_GAME_CHECKED
    return call.result(self->checkCellIsAlpha(static_cast<int>(x), static_cast<int>(y), below));
}

int lua_e2d_tervault_MapBackgroundLayer_setGhostBlock(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, setGhostBlock, 3, 3)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint8_t flags = call.readByte();
    E2D_GAME_CHECKED
    self->setGhostBlock(static_cast<int>(x), static_cast<int>(y), flags);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_setAreaBlockState(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, setAreaBlockState, 2, 2)
    const int32_t area = call.readInt();
    const uint8_t state = call.readByte();
    E2D_GAME_CHECKED
    self->setAreaBlockState(area, state != 0);
    return call.none();
}

// Switches 0 .. 8 by the low 16 bits of the index.
int lua_e2d_tervault_MapBackgroundLayer_setSwitch(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, setSwitch, 2, 2)
    const uint16_t index = call.readUShort();
    const int32_t value = call.readInt();
    E2D_GAME_CHECKED
    self->setSwitch(index, value);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_getSwitch(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, getSwitch, 1, 1)
    const uint16_t index = call.readUShort();
    E2D_GAME_CHECKED
    return call.result(self->getSwitch(index));
}

int lua_e2d_tervault_MapBackgroundLayer_addSafeArea(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, addSafeArea, 5, 5)
    int32_t v[5];
    for (int32_t& value : v) {
        value = call.readInt();
    }
    E2D_GAME_CHECKED
    self->addSafeArea(v[0], v[1], v[2], v[3], v[4]);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_initSafeAreaEffect(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, initSafeAreaEffect, 4, 5)
    int32_t v[4];
    for (int32_t& value : v) {
        value = call.readInt();
    }
    const int32_t effect = call.argc() >= 5 ? call.readInt() : 400001;
    E2D_GAME_CHECKED
    self->initSafeAreaEffect(v[0], v[1], v[2], v[3], effect);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_addMapExits(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, addMapExits, 6, 7)
    const std::string mapId = call.readString();
    const std::string name = call.readString();
    const std::string title = call.readString();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const int32_t effect = call.readInt();
    const bool additive = call.argc() >= 7 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->addMapExits(mapId, name, title, static_cast<int>(x), static_cast<int>(y), effect, additive);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_addMapEffect(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, addMapEffect, 3, 5)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const int32_t effect = call.readInt();
    const bool additive = call.argc() >= 4 ? call.readBool() : false;
    const int32_t loops = call.argc() >= 5 ? call.readInt() : 0;
    E2D_GAME_CHECKED
    self->addMapEffect(static_cast<int>(x), static_cast<int>(y), effect, additive, loops);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_remMapEffect(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, remMapEffect, 3, 3)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const int32_t effect = call.readInt();
    E2D_GAME_CHECKED
    self->remMapEffect(static_cast<int>(x), static_cast<int>(y), effect);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_runFadeAction(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, runFadeAction, 1, 1)
    auto* sprite = call.readObject<Sprite>("cc.Sprite");
    E2D_GAME_CHECKED
    if (sprite) {
        MapBackgroundLayer::runFadeAction(sprite);
    }
    return call.none();
}

// --- AstarPath -------------------------------------------------------------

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

#define E2D_ASTAR_UNSIGNED(method)                                                                                     \
    int lua_e2d_tervault_AstarPath_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        E2D_GAME_CALL(AstarPath, method, 0, 0)                                                                         \
        return call.result(static_cast<uint32_t>(self->method()));                                                     \
    }

} // namespace

E2D_ASTAR_UNSIGNED(getNextStep)

E2D_ASTAR_UNSIGNED(watchNextStep)

E2D_ASTAR_UNSIGNED(getLeftStepNum)

namespace {

template <int (*cost)(int, int, int, int)> int costOf(lua_State* L, const char* method)
{
    GameCall call(L, "AstarPath", method);
    auto* self = call.self<AstarPath>();
    if (!self) {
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

// --- SpriteManager ---------------------------------------------------------

int lua_e2d_tervault_SpriteManager_attach(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, attach, 1, 1)
    auto* layer = call.readObject<Layer>("cc.Layer");
    E2D_GAME_CHECKED
    self->attach(layer);
    return call.none();
}

// The manager builds the sprite over the attribute table, which stays the
// caller's (the store's, for entities of the world). Nil adds nothing.
int lua_e2d_tervault_SpriteManager_addSpriteThing(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, addSpriteThing, 2, 2)
    const std::string id = call.readString();
    auto* data = call.readObject<SvrerData>("SvrerData");
    E2D_GAME_CHECKED
    if (data) {
        self->addSpriteThing(id, data);
    }
    return call.none();
}

E2D_GAME_OBJECT_GETTER(SpriteManager, getPlayerSprite, "SpriteMainPlayer")

int lua_e2d_tervault_SpriteManager_checkThingShow(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, checkThingShow, 3, 3)
    auto* sprite = call.readObject<SpriteBase>("SpriteBase");
    const int32_t x = call.readInt();
    const int32_t y = call.readInt();
    E2D_GAME_CHECKED
    return call.result(sprite != nullptr && self->checkThingShow(sprite, x, y));
}

int lua_e2d_tervault_SpriteManager_isTouchGhost(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, isTouchGhost, 1, 2)
    const Vec2 point = call.readVec2();
    const uint32_t type = call.argc() >= 2 ? call.readUnsigned() : 0;
    E2D_GAME_CHECKED
    return call.result(self->isTouchGhost(point, static_cast<int>(type)));
}

int lua_e2d_tervault_SpriteManager_checkTouchAnimal(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, checkTouchAnimal, 1, 2)
    const Vec2 point = call.readVec2();
    const uint32_t type = call.argc() >= 2 ? call.readUnsigned() : 0;
    E2D_GAME_CHECKED
    return call.result(self->checkTouchAnimal(point, static_cast<int>(type)));
}

int lua_e2d_tervault_SpriteManager_foreachThings(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, foreachThings, 1, 2)
    const std::string function = call.readString();
    const int32_t type = call.argc() >= 2 ? call.readInt() : 0;
    E2D_GAME_CHECKED
    self->foreachThings(function, type);
    return call.none();
}

E2D_GAME_OPTIONAL_SETTER(SpriteManager, refreshPlayerName, readBool, true)

// owner, three numbers, the kind (its low 16 bits, signed), the effect id,
// the delay in ms, then param4 .. param6 (the last two default to 0), passed
// in this order.
int lua_e2d_tervault_SpriteManager_createOneSkill(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, createOneSkill, 8, 10)
    const std::string owner = call.readString();
    const uint32_t first = call.readUnsigned();
    const uint32_t second = call.readUnsigned();
    const uint32_t third = call.readUnsigned();
    const int16_t kind = call.readShort();
    const uint32_t skill = call.readUnsigned();
    const int32_t delay = call.readInt();
    const int32_t fourth = call.readInt();
    const int32_t fifth = call.argc() >= 9 ? call.readInt() : 0;
    const int32_t sixth = call.argc() >= 10 ? call.readInt() : 0;
    E2D_GAME_CHECKED
    self->createOneSkill(owner, static_cast<int>(first), static_cast<int>(second), static_cast<int>(third), kind,
                         static_cast<int>(skill), delay, fourth, fifth, sixth);
    return call.none();
}

int lua_e2d_tervault_SpriteManager_haveSkill(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, haveSkill, 3, 3)
    const int16_t kind = call.readShort();
    const std::string owner = call.readString();
    const uint32_t skill = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(self->haveSkill(kind, owner, static_cast<int>(skill)));
}

int lua_e2d_tervault_SpriteManager_removeSkill(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, removeSkill, 2, 2)
    const std::string owner = call.readString();
    const uint32_t skill = call.readUnsigned();
    E2D_GAME_CHECKED
    self->removeSkill(owner, static_cast<int>(skill));
    return call.none();
}

// The manager takes the effect (it deletes it at once when it has no layer),
// so a value made by "new" no longer collects it. Nil adds nothing.
int lua_e2d_tervault_SpriteManager_addEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, addEffect, 1, 1)
    auto* effect = call.readObject<SpriteThingEffect>("SpriteThingEffect");
    E2D_GAME_CHECKED
    if (effect) {
        gamescript::releaseScriptOwnership(L, effect);
        if (!self->getLayer()) {
            // Deleted at once: the script value must not reach it.
            gamescript::forgetObject(L, effect, "SpriteThingEffect");
        }
        self->addEffect(effect);
    }
    return call.none();
}

int lua_e2d_tervault_SpriteManager_findSpriteEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, findSpriteEffect, 1, 1)
    auto* effect = call.readObject<SpriteThingEffect>("SpriteThingEffect");
    E2D_GAME_CHECKED
    return call.result(effect ? self->findSpriteEffect(effect) : -1);
}

int lua_e2d_tervault_SpriteManager_removeSpriteEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, removeSpriteEffect, 1, 1)
    auto* effect = call.readObject<SpriteThingEffect>("SpriteThingEffect");
    E2D_GAME_CHECKED
    if (effect && self->findSpriteEffect(effect) >= 0) {
        self->removeSpriteEffect(effect);
    }
    return call.none();
}

// --- SceneGame -------------------------------------------------------------

} // namespace e2d
