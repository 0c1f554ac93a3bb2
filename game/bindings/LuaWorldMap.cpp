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

E2D_GAME_NEW(MapBackgroundLayer)

int lua_e2d_tervault_MapBackgroundLayer_InitMap(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, InitMap, 3, 3)
    const std::string mapId = call.readString();
    const std::string mapName = call.readString();
    const std::string resName = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->InitMap(mapId, mapName, resName));
}

int lua_e2d_tervault_MapBackgroundLayer_changeMapAndResNotChange(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, changeMapAndResNotChange, 2, 2)
    const std::string mapId = call.readString();
    const std::string mapName = call.readString();
    E2D_GAME_CHECKED
    self->changeMapAndResNotChange(mapId, mapName);
    return call.none();
}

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

E2D_GAME_ACTION(MapBackgroundLayer, detach)

// The member readers.
#define E2D_MAP_FIELD(method, getter)                                                                                  \
    int lua_e2d_tervault_MapBackgroundLayer_##method(lua_State* L)                                                     \
    {                                                                                                                  \
        E2D_GAME_CALL(MapBackgroundLayer, method, 0, 0)                                                                \
        return call.result(self->getter());                                                                            \
    }

E2D_MAP_FIELD(Attached, isAttached)
E2D_MAP_FIELD(MapID, getMapID)
E2D_MAP_FIELD(MapName, getMapName)
E2D_MAP_FIELD(PixesWidth, getPixesWidth)
E2D_MAP_FIELD(PixesHeight, getPixesHeight)
E2D_MAP_FIELD(LogicWidth, getLogicWidth)
E2D_MAP_FIELD(LogicHeight, getLogicHeight)
E2D_MAP_FIELD(ScreenPoint, getScreenPoint)

int lua_e2d_tervault_MapBackgroundLayer_render(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, render, 2, 2)
    const int32_t x = call.readInt();
    const int32_t y = call.readInt();
    E2D_GAME_CHECKED
    return call.result(self->render(x, y));
}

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

int lua_e2d_tervault_MapBackgroundLayer_pixesPos2LogicPos(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, pixesPos2LogicPos, 2, 2)
    const float x = call.readFloat();
    const float y = call.readFloat();
    E2D_GAME_CHECKED
    return call.result(self->pixesPos2LogicPos(x, y));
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

E2D_GAME_ACTION(MapBackgroundLayer, resetMapBlockBySprite)

int lua_e2d_tervault_MapBackgroundLayer_setAreaBlockState(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, setAreaBlockState, 2, 2)
    const int32_t area = call.readInt();
    const uint8_t state = call.readByte();
    E2D_GAME_CHECKED
    self->setAreaBlockState(area, state != 0);
    return call.none();
}

int lua_e2d_tervault_MapBackgroundLayer_getAreaPk(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, getAreaPk, 1, 1)
    const int32_t area = call.readInt();
    E2D_GAME_CHECKED
    return call.result(self->getAreaPk(area));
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

int lua_e2d_tervault_MapBackgroundLayer_setGridSize(lua_State* L)
{
    GameCall call(L, "MapBackgroundLayer", "setGridSize");
    if (call.argc() != 2) {
        return call.wrongCountStatic(2);
    }
    const uint32_t width = call.readUnsigned();
    const uint32_t height = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    MapBackgroundLayer::setGridSize(width, height);
    return call.none();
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

int lua_e2d_tervault_MapBackgroundLayer_addImage2Map(lua_State* L)
{
    E2D_GAME_CALL(MapBackgroundLayer, addImage2Map, 1, 1)
    const int32_t z = call.readInt();
    E2D_GAME_CHECKED
    return call.object(self->addImage2Map(z), "cc.Sprite");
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

E2D_GAME_NEW(AstarPath)
E2D_GAME_INSTANCE(AstarPath, getInstance)
E2D_GAME_STATIC_ACTION(AstarPath, destoryInstance)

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

E2D_GAME_GETTER(AstarPath, hasNextStep)
E2D_GAME_ACTION(AstarPath, clearPath)
E2D_GAME_GETTER(AstarPath, getStepList)
E2D_GAME_SETTER(AstarPath, printPath, readInt)

#define E2D_ASTAR_UNSIGNED(method)                                                                                     \
    int lua_e2d_tervault_AstarPath_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        E2D_GAME_CALL(AstarPath, method, 0, 0)                                                                         \
        return call.result(static_cast<uint32_t>(self->method()));                                                     \
    }

E2D_ASTAR_UNSIGNED(getNextStep)
E2D_ASTAR_UNSIGNED(watchNextStep)
E2D_ASTAR_UNSIGNED(getLeftStepNum)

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

int lua_e2d_tervault_AstarPath_getG(lua_State* L)
{
    return costOf<&AstarPath::getG>(L, "getG");
}

int lua_e2d_tervault_AstarPath_getH(lua_State* L)
{
    return costOf<&AstarPath::getH>(L, "getH");
}

// --- SpriteManager ---------------------------------------------------------

E2D_GAME_NEW(SpriteManager)
E2D_GAME_INSTANCE(SpriteManager, getInstance)
E2D_GAME_STATIC_ACTION(SpriteManager, destoryInstance)

int lua_e2d_tervault_SpriteManager_attach(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, attach, 1, 1)
    auto* layer = call.readObject<Layer>("cc.Layer");
    E2D_GAME_CHECKED
    self->attach(layer);
    return call.none();
}

E2D_GAME_ACTION(SpriteManager, detach)
E2D_GAME_SETTER(SpriteManager, onUpdate, readBool)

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

E2D_GAME_SETTER(SpriteManager, removeSpriteThing, readString)
E2D_GAME_ACTION(SpriteManager, removeAllThings)
E2D_GAME_ACTION(SpriteManager, clean)

int lua_e2d_tervault_SpriteManager_getThingBaseById(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, getThingBaseById, 1, 1)
    const std::string id = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getThingBaseById(id), "SpriteBase");
}

int lua_e2d_tervault_SpriteManager_getThingById(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, getThingById, 1, 1)
    const std::string id = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getThingById(id), "SpriteThing");
}

int lua_e2d_tervault_SpriteManager_getSpriteTrapById(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, getSpriteTrapById, 1, 1)
    const std::string id = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getSpriteTrapById(id), "SpriteTrap");
}

int lua_e2d_tervault_SpriteManager_getFollowerById(lua_State* L)
{
    E2D_GAME_CALL(SpriteManager, getFollowerById, 1, 1)
    const std::string id = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getFollowerById(id), "SpriteFollow");
}

E2D_GAME_OBJECT_GETTER(SpriteManager, getPlayerSprite, "SpriteMainPlayer")
E2D_GAME_GETTER(SpriteManager, getPlayerCount)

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

E2D_GAME_SETTER(SpriteManager, doSelecteCallBack, readString)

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

E2D_GAME_ACTION(SpriteManager, removeSkills)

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

E2D_GAME_ACTION(SpriteManager, removeAllEffects)

// --- SceneGame -------------------------------------------------------------

int lua_e2d_tervault_SceneGame_create(lua_State* L)
{
    GameCall call(L, "SceneGame", "create");
    if (call.argc() != 0) {
        return call.wrongCountStatic(0);
    }
    return call.object(SceneGame::create(), "SceneGame");
}

int lua_e2d_tervault_SceneGame_constructor(lua_State* L)
{
    auto call = GameCall::constructor(L, "SceneGame");
    if (call.argc() != 0) {
        return call.wrongCount(0);
    }
    auto* scene = new SceneGame();
    scene->autorelease();
    return call.object(scene, "SceneGame");
}

E2D_GAME_SETTER(SceneGame, setGameScale, readFloat)

} // namespace

int lua_register_e2d_tervault_MapBackgroundLayer(lua_State* L)
{
    gamescript::registerGameClass(
        L, "MapBackgroundLayer", "", gamescript::collectObject<MapBackgroundLayer>, &typeid(MapBackgroundLayer),
        {
            {"new", lua_e2d_tervault_MapBackgroundLayer_constructor},
            {"InitMap", lua_e2d_tervault_MapBackgroundLayer_InitMap},
            {"changeMapAndResNotChange", lua_e2d_tervault_MapBackgroundLayer_changeMapAndResNotChange},
            {"attach", lua_e2d_tervault_MapBackgroundLayer_attach},
            {"detach", lua_e2d_tervault_MapBackgroundLayer_detach},
            {"Attached", lua_e2d_tervault_MapBackgroundLayer_Attached},
            {"render", lua_e2d_tervault_MapBackgroundLayer_render},
            {"MapID", lua_e2d_tervault_MapBackgroundLayer_MapID},
            {"MapName", lua_e2d_tervault_MapBackgroundLayer_MapName},
            {"PixesWidth", lua_e2d_tervault_MapBackgroundLayer_PixesWidth},
            {"PixesHeight", lua_e2d_tervault_MapBackgroundLayer_PixesHeight},
            {"LogicWidth", lua_e2d_tervault_MapBackgroundLayer_LogicWidth},
            {"LogicHeight", lua_e2d_tervault_MapBackgroundLayer_LogicHeight},
            {"ScreenPoint", lua_e2d_tervault_MapBackgroundLayer_ScreenPoint},
            {"logicPos2PixesPos", lua_e2d_tervault_MapBackgroundLayer_logicPos2PixesPos},
            {"pixesPos2LogicPos", lua_e2d_tervault_MapBackgroundLayer_pixesPos2LogicPos},
            {"posIsInMap", lua_e2d_tervault_MapBackgroundLayer_posIsInMap},
            {"getLogicState", lua_e2d_tervault_MapBackgroundLayer_getLogicState},
            {"getLogicBlock", lua_e2d_tervault_MapBackgroundLayer_getLogicBlock},
            {"checkCellIsAlpha", lua_e2d_tervault_MapBackgroundLayer_checkCellIsAlpha},
            {"setGhostBlock", lua_e2d_tervault_MapBackgroundLayer_setGhostBlock},
            {"resetMapBlockBySprite", lua_e2d_tervault_MapBackgroundLayer_resetMapBlockBySprite},
            {"setAreaBlockState", lua_e2d_tervault_MapBackgroundLayer_setAreaBlockState},
            {"getAreaPk", lua_e2d_tervault_MapBackgroundLayer_getAreaPk},
            {"setSwitch", lua_e2d_tervault_MapBackgroundLayer_setSwitch},
            {"getSwitch", lua_e2d_tervault_MapBackgroundLayer_getSwitch},
            {"setGridSize", lua_e2d_tervault_MapBackgroundLayer_setGridSize},
            {"addSafeArea", lua_e2d_tervault_MapBackgroundLayer_addSafeArea},
            {"initSafeAreaEffect", lua_e2d_tervault_MapBackgroundLayer_initSafeAreaEffect},
            {"addMapExits", lua_e2d_tervault_MapBackgroundLayer_addMapExits},
            {"addMapEffect", lua_e2d_tervault_MapBackgroundLayer_addMapEffect},
            {"remMapEffect", lua_e2d_tervault_MapBackgroundLayer_remMapEffect},
            {"addImage2Map", lua_e2d_tervault_MapBackgroundLayer_addImage2Map},
            {"runFadeAction", lua_e2d_tervault_MapBackgroundLayer_runFadeAction},
        });
    return 1;
}

int lua_register_e2d_tervault_AstarPath(lua_State* L)
{
    gamescript::registerGameClass(L, "AstarPath", "", gamescript::collectObject<AstarPath>, &typeid(AstarPath),
                                  {
                                      {"new", lua_e2d_tervault_AstarPath_constructor},
                                      {"getInstance", lua_e2d_tervault_AstarPath_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_AstarPath_destoryInstance},
                                      {"findPath", lua_e2d_tervault_AstarPath_findPath},
                                      {"hasNextStep", lua_e2d_tervault_AstarPath_hasNextStep},
                                      {"getNextStep", lua_e2d_tervault_AstarPath_getNextStep},
                                      {"watchNextStep", lua_e2d_tervault_AstarPath_watchNextStep},
                                      {"getLeftStepNum", lua_e2d_tervault_AstarPath_getLeftStepNum},
                                      {"getStepList", lua_e2d_tervault_AstarPath_getStepList},
                                      {"clearPath", lua_e2d_tervault_AstarPath_clearPath},
                                      {"printPath", lua_e2d_tervault_AstarPath_printPath},
                                      {"getG", lua_e2d_tervault_AstarPath_getG},
                                      {"getH", lua_e2d_tervault_AstarPath_getH},
                                  });
    return 1;
}

int lua_register_e2d_tervault_SpriteManager(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteManager", "", gamescript::collectObject<SpriteManager>,
                                  &typeid(SpriteManager),
                                  {
                                      {"new", lua_e2d_tervault_SpriteManager_constructor},
                                      {"getInstance", lua_e2d_tervault_SpriteManager_getInstance},
                                      {"destoryInstance", lua_e2d_tervault_SpriteManager_destoryInstance},
                                      {"attach", lua_e2d_tervault_SpriteManager_attach},
                                      {"detach", lua_e2d_tervault_SpriteManager_detach},
                                      {"onUpdate", lua_e2d_tervault_SpriteManager_onUpdate},
                                      {"addSpriteThing", lua_e2d_tervault_SpriteManager_addSpriteThing},
                                      {"removeSpriteThing", lua_e2d_tervault_SpriteManager_removeSpriteThing},
                                      {"removeAllThings", lua_e2d_tervault_SpriteManager_removeAllThings},
                                      {"clean", lua_e2d_tervault_SpriteManager_clean},
                                      {"getThingBaseById", lua_e2d_tervault_SpriteManager_getThingBaseById},
                                      {"getThingById", lua_e2d_tervault_SpriteManager_getThingById},
                                      {"getSpriteTrapById", lua_e2d_tervault_SpriteManager_getSpriteTrapById},
                                      {"getFollowerById", lua_e2d_tervault_SpriteManager_getFollowerById},
                                      {"getPlayerSprite", lua_e2d_tervault_SpriteManager_getPlayerSprite},
                                      {"getPlayerCount", lua_e2d_tervault_SpriteManager_getPlayerCount},
                                      {"checkThingShow", lua_e2d_tervault_SpriteManager_checkThingShow},
                                      {"isTouchGhost", lua_e2d_tervault_SpriteManager_isTouchGhost},
                                      {"checkTouchAnimal", lua_e2d_tervault_SpriteManager_checkTouchAnimal},
                                      {"doSelecteCallBack", lua_e2d_tervault_SpriteManager_doSelecteCallBack},
                                      {"foreachThings", lua_e2d_tervault_SpriteManager_foreachThings},
                                      {"refreshPlayerName", lua_e2d_tervault_SpriteManager_refreshPlayerName},
                                      {"createOneSkill", lua_e2d_tervault_SpriteManager_createOneSkill},
                                      {"haveSkill", lua_e2d_tervault_SpriteManager_haveSkill},
                                      {"removeSkill", lua_e2d_tervault_SpriteManager_removeSkill},
                                      {"removeSkills", lua_e2d_tervault_SpriteManager_removeSkills},
                                      {"addEffect", lua_e2d_tervault_SpriteManager_addEffect},
                                      {"findSpriteEffect", lua_e2d_tervault_SpriteManager_findSpriteEffect},
                                      {"removeSpriteEffect", lua_e2d_tervault_SpriteManager_removeSpriteEffect},
                                      {"removeAllEffects", lua_e2d_tervault_SpriteManager_removeAllEffects},
                                  });
    return 1;
}

int lua_register_e2d_tervault_SceneGame(lua_State* L)
{
    gamescript::registerGameClass(L, "SceneGame", "cc.Scene", nullptr, &typeid(SceneGame),
                                  {
                                      {"new", lua_e2d_tervault_SceneGame_constructor},
                                      {"create", lua_e2d_tervault_SceneGame_create},
                                      {"setGameScale", lua_e2d_tervault_SceneGame_setGameScale},
                                  });
    return 1;
}

} // namespace e2d
