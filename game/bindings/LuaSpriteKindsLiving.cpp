#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/SvrerData.h"
#include "world/ActionData.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteFollow.h"
#include "world/SpriteItem.h"
#include "world/SpriteMainPlayer.h"
#include "world/SpriteMonster.h"
#include "world/SpriteTrap.h"

namespace e2d {

// The kinds of sprites: monsters, followers and the main player (living
// things), traps and ground items. Each registers the methods it answers
// itself; the rest are reached through SpriteThing and SpriteBase.

namespace {

using gamescript::GameCall;

// attach(layer) and the cell moves every kind answers the same way.
#define E2D_KIND_ATTACH(Class)                                                                                         \
    int lua_e2d_tervault_##Class##_attach(lua_State* L)                                                                \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, attach, 1, 1)                                                                             \
        auto* layer = call.readObject<Layer>("cc.Layer");                                                              \
        E2D_GAME_CHECKED                                                                                               \
        self->attach(layer);                                                                                           \
        return call.none();                                                                                            \
    }

#define E2D_KIND_CELL_MOVE(Class, method)                                                                              \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, method, 3, 3)                                                                             \
        const uint32_t direction = call.readUnsigned();                                                                \
        const uint32_t x = call.readUnsigned();                                                                        \
        const uint32_t y = call.readUnsigned();                                                                        \
        E2D_GAME_CHECKED                                                                                               \
        self->method(static_cast<int>(direction), static_cast<int>(x), static_cast<int>(y));                           \
        return call.none();                                                                                            \
    }

// --- SpriteMonster -----------------------------------------------------------

int lua_e2d_tervault_SpriteMonster_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteMonster>(L, "SpriteMonster");
}

E2D_GAME_OPTIONAL_SETTER(SpriteMonster, onMoveActionOverCallback, readFloat, 0.0f)

int lua_e2d_tervault_SpriteMonster_notifyUseSkill(lua_State* L)
{
    E2D_GAME_CALL(SpriteMonster, notifyUseSkill, 3, 7)
    const int argc = call.argc();
    const uint32_t skill = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint32_t duration = argc >= 4 ? call.readUnsigned() : 0;
    const int32_t first = argc >= 5 ? call.readInt() : -1;
    const int32_t last = argc >= 6 ? call.readInt() : -1;
    const int32_t mode = argc >= 7 ? call.readInt() : 0;
    E2D_GAME_CHECKED
    self->notifyUseSkill(static_cast<int>(skill), static_cast<int>(x), static_cast<int>(y), static_cast<int>(duration),
                         first, last, mode);
    return call.none();
}

E2D_GAME_ACTION(SpriteMonster, removeAllActions)
E2D_GAME_SETTER(SpriteMonster, notifyDead, readInt)
E2D_GAME_ACTION(SpriteMonster, doNextAction)
E2D_KIND_ATTACH(SpriteMonster)
E2D_GAME_ACTION(SpriteMonster, cancleMoving)
E2D_KIND_CELL_MOVE(SpriteMonster, notifyForceMove)
E2D_GAME_ACTION(SpriteMonster, doWalk)

int lua_e2d_tervault_SpriteMonster_addWalkPath(lua_State* L)
{
    E2D_GAME_CALL(SpriteMonster, addWalkPath, 2, 2)
    const uint32_t direction = call.readUnsigned();
    const int32_t count = call.readInt();
    E2D_GAME_CHECKED
    self->addWalkPath(static_cast<int>(direction), count);
    return call.none();
}

// --- SpriteFollow ------------------------------------------------------------

int lua_e2d_tervault_SpriteFollow_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteFollow>(L, "SpriteFollow");
}

E2D_GAME_OPTIONAL_SETTER(SpriteFollow, onMoveActionOverCallback, readFloat, 0.0f)

int lua_e2d_tervault_SpriteFollow_moveToPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteFollow, moveToPos, 2, 2)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_GAME_CHECKED
    self->moveToPos(static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

E2D_KIND_ATTACH(SpriteFollow)
E2D_KIND_CELL_MOVE(SpriteFollow, notifyStopMove)
E2D_GAME_ACTION(SpriteFollow, detach)

// --- SpriteMainPlayer --------------------------------------------------------

int lua_e2d_tervault_SpriteMainPlayer_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteMainPlayer>(L, "SpriteMainPlayer");
}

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

E2D_GAME_ACTION(SpriteMainPlayer, touchMoveEnd)

int lua_e2d_tervault_SpriteMainPlayer_onTick(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, onTick, 1, 1)
    call.readFloat(); // the frame time; the tick reads the clock itself
    E2D_GAME_CHECKED
    self->onTick();
    return call.none();
}

E2D_GAME_GETTER(SpriteMainPlayer, isAutoMove)
E2D_KIND_CELL_MOVE(SpriteMainPlayer, notifyStopMove)

int lua_e2d_tervault_SpriteMainPlayer_setLogicPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, setLogicPos, 2, 2)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_GAME_CHECKED
    self->setLogicPos(static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

int lua_e2d_tervault_SpriteMainPlayer_findOnePosCanAttack(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, findOnePosCanAttack, 1, 2)
    const std::string id = call.readString();
    const int32_t range = call.argc() >= 2 ? call.readInt() : 1;
    E2D_GAME_CHECKED
    return call.result(self->findOnePosCanAttack(id, range));
}

E2D_GAME_GETTER(SpriteMainPlayer, isMousDownMove)
E2D_GAME_ACTION(SpriteMainPlayer, doNextPath)

int lua_e2d_tervault_SpriteMainPlayer_move2NpcPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, move2NpcPos, 3, 3)
    const Vec2 from = call.readVec2();
    const Vec2 npc = call.readVec2();
    const int32_t range = call.readInt();
    E2D_GAME_CHECKED
    return call.result(self->move2NpcPos(from, npc, range));
}

E2D_KIND_ATTACH(SpriteMainPlayer)
E2D_GAME_ACTION(SpriteMainPlayer, onRender)
E2D_GAME_ACTION(SpriteMainPlayer, cancleMoving)

int lua_e2d_tervault_SpriteMainPlayer_touchMoveByDir(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, touchMoveByDir, 1, 2)
    const int32_t direction = call.readInt();
    const bool walkOnly = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->touchMoveByDir(direction, walkOnly);
    return call.none();
}

E2D_GAME_ACTION(SpriteMainPlayer, doNextAction)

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

int lua_e2d_tervault_SpriteMainPlayer_findPosByDir(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, findPosByDir, 2, 2)
    const Vec2 cell = call.readVec2();
    const uint32_t direction = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(self->findPosByDir(cell, static_cast<int>(direction)));
}

int lua_e2d_tervault_SpriteMainPlayer_checkReachedTarget(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, checkReachedTarget, 1, 1)
    const Vec2 cell = call.readVec2();
    E2D_GAME_CHECKED
    return call.result(self->checkReachedTarget(cell));
}

E2D_KIND_CELL_MOVE(SpriteMainPlayer, notifyForceMove)
E2D_GAME_ACTION(SpriteMainPlayer, detach)

template <int (SpriteMainPlayer::*step)(int)> int stepAction(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteMainPlayer", method);
    auto* self = call.self<SpriteMainPlayer>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const uint32_t direction = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result((self->*step)(static_cast<int>(direction)));
}

int lua_e2d_tervault_SpriteMainPlayer_doWalkAction(lua_State* L)
{
    return stepAction<&SpriteMainPlayer::doWalkAction>(L, "doWalkAction");
}

int lua_e2d_tervault_SpriteMainPlayer_doRunAction(lua_State* L)
{
    return stepAction<&SpriteMainPlayer::doRunAction>(L, "doRunAction");
}

int lua_e2d_tervault_SpriteMainPlayer_autoMoveOneStep(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, autoMoveOneStep, 1, 1)
    const Vec2 cell = call.readVec2();
    E2D_GAME_CHECKED
    return call.result(self->autoMoveOneStep(cell));
}

// The record passes to the sprite, so a value made by "new" no longer owns it.
int lua_e2d_tervault_SpriteMainPlayer_doAction(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, doAction, 1, 1)
    auto* record = call.readObject<ActionData>("ActionData");
    E2D_GAME_CHECKED
    gamescript::releaseScriptOwnership(L, record);
    self->doAction(record);
    return call.none();
}

int lua_e2d_tervault_SpriteMainPlayer_touchMoveByPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, touchMoveByPos, 2, 2)
    const Vec2 point = call.readVec2();
    const bool walkOnly = call.readBool();
    E2D_GAME_CHECKED
    self->touchMoveByPos(point, walkOnly);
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

int lua_e2d_tervault_SpriteMainPlayer_startAutoMove2Pos(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, startAutoMove2Pos, 2, 3)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint32_t mode = call.argc() >= 3 ? call.readUnsigned() : 0;
    E2D_GAME_CHECKED
    self->startAutoMove2Pos(static_cast<float>(x), static_cast<float>(y), static_cast<int>(mode));
    return call.none();
}

// --- SpriteTrap --------------------------------------------------------------

int lua_e2d_tervault_SpriteTrap_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteTrap>(L, "SpriteTrap");
}

E2D_GAME_ACTION(SpriteTrap, onRender)

int lua_e2d_tervault_SpriteTrap_initTrapEffects(lua_State* L)
{
    E2D_GAME_CALL(SpriteTrap, initTrapEffects, 6, 6)
    int32_t v[6];
    for (int32_t& value : v) {
        value = call.readInt();
    }
    E2D_GAME_CHECKED
    self->initTrapEffects(v[0], v[1], v[2], v[3], v[4], v[5]);
    return call.none();
}

E2D_KIND_ATTACH(SpriteTrap)
E2D_GAME_ACTION(SpriteTrap, detach)

int lua_e2d_tervault_SpriteTrap_initTrapRange(lua_State* L)
{
    E2D_GAME_CALL(SpriteTrap, initTrapRange, 3, 3)
    const int32_t kind = call.readInt();
    const int32_t range = call.readInt();
    const int32_t width = call.readInt();
    E2D_GAME_CHECKED
    self->initTrapRange(kind, range, width);
    return call.none();
}

// --- SpriteItem --------------------------------------------------------------

int lua_e2d_tervault_SpriteItem_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteItem>(L, "SpriteItem");
}

int lua_e2d_tervault_SpriteItem_isEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteItem, isEffect, 1, 1)
    const std::string name = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->isEffect(name));
}

E2D_GAME_GETTER(SpriteItem, getLogicY)
E2D_GAME_ACTION(SpriteItem, onRender)
E2D_GAME_ACTION(SpriteItem, playAddAction)

int lua_e2d_tervault_SpriteItem_handleTouch(lua_State* L)
{
    E2D_GAME_CALL(SpriteItem, handleTouch, 1, 1)
    const Vec2 point = call.readVec2();
    E2D_GAME_CHECKED
    return call.result(self->handleTouch(point));
}

int lua_e2d_tervault_SpriteItem_addEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteItem, addEffect, 3, 6)
    const int argc = call.argc();
    const std::string name = call.readString();
    const int32_t effectId = call.readInt();
    const int32_t zOrder = call.readInt();
    const Vec2 position = argc >= 4 ? call.readVec2() : Vec2::ZERO;
    const int32_t direction = argc >= 5 ? call.readInt() : 0;
    const bool noDownload = argc >= 6 ? call.readBool() : false;
    E2D_GAME_CHECKED
    return call.object(self->addEffect(name, effectId, zOrder, position, direction, noDownload), "cc.Sprite");
}

E2D_GAME_OBJECT_GETTER(SpriteItem, getSprite, "cc.Sprite")

int lua_e2d_tervault_SpriteItem_setLogicPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteItem, setLogicPos, 2, 2)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_GAME_CHECKED
    self->setLogicPos(static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

E2D_KIND_ATTACH(SpriteItem)
E2D_GAME_GETTER(SpriteItem, getLogicX)
E2D_GAME_SETTER(SpriteItem, removeSpriteEffect, readString)
E2D_GAME_ACTION(SpriteItem, detach)
E2D_GAME_ACTION(SpriteItem, setItemName)

int lua_e2d_tervault_SpriteItem_setSort(lua_State* L)
{
    GameCall call(L, "SpriteItem", "setSort");
    if (call.argc() != 1) {
        return call.wrongCountStatic(1);
    }
    const bool sort = call.readBool();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    SpriteItem::setSort(sort);
    return call.none();
}

} // namespace

int lua_register_e2d_tervault_SpriteMonster(lua_State* L)
{
    gamescript::registerGameClass(
        L, "SpriteMonster", "SpriteThing", gamescript::collectObject<SpriteMonster>, &typeid(SpriteMonster),
        {
            {"new", lua_e2d_tervault_SpriteMonster_constructor},
            {"onMoveActionOverCallback", lua_e2d_tervault_SpriteMonster_onMoveActionOverCallback},
            {"notifyUseSkill", lua_e2d_tervault_SpriteMonster_notifyUseSkill},
            {"removeAllActions", lua_e2d_tervault_SpriteMonster_removeAllActions},
            {"notifyDead", lua_e2d_tervault_SpriteMonster_notifyDead},
            {"doNextAction", lua_e2d_tervault_SpriteMonster_doNextAction},
            {"attach", lua_e2d_tervault_SpriteMonster_attach},
            {"cancleMoving", lua_e2d_tervault_SpriteMonster_cancleMoving},
            {"notifyForceMove", lua_e2d_tervault_SpriteMonster_notifyForceMove},
            {"doWalk", lua_e2d_tervault_SpriteMonster_doWalk},
            {"addWalkPath", lua_e2d_tervault_SpriteMonster_addWalkPath},
        });
    return 1;
}

int lua_register_e2d_tervault_SpriteFollow(lua_State* L)
{
    gamescript::registerGameClass(
        L, "SpriteFollow", "SpriteThing", gamescript::collectObject<SpriteFollow>, &typeid(SpriteFollow),
        {
            {"new", lua_e2d_tervault_SpriteFollow_constructor},
            {"onMoveActionOverCallback", lua_e2d_tervault_SpriteFollow_onMoveActionOverCallback},
            {"moveToPos", lua_e2d_tervault_SpriteFollow_moveToPos},
            {"attach", lua_e2d_tervault_SpriteFollow_attach},
            {"notifyStopMove", lua_e2d_tervault_SpriteFollow_notifyStopMove},
            {"detach", lua_e2d_tervault_SpriteFollow_detach},
        });
    return 1;
}

int lua_register_e2d_tervault_SpriteMainPlayer(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteMainPlayer", "SpriteThing", gamescript::collectObject<SpriteMainPlayer>,
                                  &typeid(SpriteMainPlayer),
                                  {
                                      {"new", lua_e2d_tervault_SpriteMainPlayer_constructor},
                                      {"notifyJump", lua_e2d_tervault_SpriteMainPlayer_notifyJump},
                                      {"touchMoveEnd", lua_e2d_tervault_SpriteMainPlayer_touchMoveEnd},
                                      {"onTick", lua_e2d_tervault_SpriteMainPlayer_onTick},
                                      {"isAutoMove", lua_e2d_tervault_SpriteMainPlayer_isAutoMove},
                                      {"notifyStopMove", lua_e2d_tervault_SpriteMainPlayer_notifyStopMove},
                                      {"setLogicPos", lua_e2d_tervault_SpriteMainPlayer_setLogicPos},
                                      {"findOnePosCanAttack", lua_e2d_tervault_SpriteMainPlayer_findOnePosCanAttack},
                                      {"isMousDownMove", lua_e2d_tervault_SpriteMainPlayer_isMousDownMove},
                                      {"doNextPath", lua_e2d_tervault_SpriteMainPlayer_doNextPath},
                                      {"move2NpcPos", lua_e2d_tervault_SpriteMainPlayer_move2NpcPos},
                                      {"attach", lua_e2d_tervault_SpriteMainPlayer_attach},
                                      {"onRender", lua_e2d_tervault_SpriteMainPlayer_onRender},
                                      {"cancleMoving", lua_e2d_tervault_SpriteMainPlayer_cancleMoving},
                                      {"touchMoveByDir", lua_e2d_tervault_SpriteMainPlayer_touchMoveByDir},
                                      {"doNextAction", lua_e2d_tervault_SpriteMainPlayer_doNextAction},
                                      {"followMouse", lua_e2d_tervault_SpriteMainPlayer_followMouse},
                                      {"findPosByDir", lua_e2d_tervault_SpriteMainPlayer_findPosByDir},
                                      {"checkReachedTarget", lua_e2d_tervault_SpriteMainPlayer_checkReachedTarget},
                                      {"notifyForceMove", lua_e2d_tervault_SpriteMainPlayer_notifyForceMove},
                                      {"detach", lua_e2d_tervault_SpriteMainPlayer_detach},
                                      {"doWalkAction", lua_e2d_tervault_SpriteMainPlayer_doWalkAction},
                                      {"autoMoveOneStep", lua_e2d_tervault_SpriteMainPlayer_autoMoveOneStep},
                                      {"doRunAction", lua_e2d_tervault_SpriteMainPlayer_doRunAction},
                                      {"doAction", lua_e2d_tervault_SpriteMainPlayer_doAction},
                                      {"touchMoveByPos", lua_e2d_tervault_SpriteMainPlayer_touchMoveByPos},
                                      {"followMouseDirMove", lua_e2d_tervault_SpriteMainPlayer_followMouseDirMove},
                                      {"startAutoMove2Pos", lua_e2d_tervault_SpriteMainPlayer_startAutoMove2Pos},
                                  });
    return 1;
}

int lua_register_e2d_tervault_SpriteTrap(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteTrap", "SpriteBase", gamescript::collectObject<SpriteTrap>,
                                  &typeid(SpriteTrap),
                                  {
                                      {"new", lua_e2d_tervault_SpriteTrap_constructor},
                                      {"onRender", lua_e2d_tervault_SpriteTrap_onRender},
                                      {"initTrapEffects", lua_e2d_tervault_SpriteTrap_initTrapEffects},
                                      {"attach", lua_e2d_tervault_SpriteTrap_attach},
                                      {"detach", lua_e2d_tervault_SpriteTrap_detach},
                                      {"initTrapRange", lua_e2d_tervault_SpriteTrap_initTrapRange},
                                  });
    return 1;
}

int lua_register_e2d_tervault_SpriteItem(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteItem", "SpriteBase", gamescript::collectObject<SpriteItem>,
                                  &typeid(SpriteItem),
                                  {
                                      {"new", lua_e2d_tervault_SpriteItem_constructor},
                                      {"isEffect", lua_e2d_tervault_SpriteItem_isEffect},
                                      {"getLogicY", lua_e2d_tervault_SpriteItem_getLogicY},
                                      {"onRender", lua_e2d_tervault_SpriteItem_onRender},
                                      {"playAddAction", lua_e2d_tervault_SpriteItem_playAddAction},
                                      {"handleTouch", lua_e2d_tervault_SpriteItem_handleTouch},
                                      {"addEffect", lua_e2d_tervault_SpriteItem_addEffect},
                                      {"getSprite", lua_e2d_tervault_SpriteItem_getSprite},
                                      {"setLogicPos", lua_e2d_tervault_SpriteItem_setLogicPos},
                                      {"attach", lua_e2d_tervault_SpriteItem_attach},
                                      {"getLogicX", lua_e2d_tervault_SpriteItem_getLogicX},
                                      {"removeSpriteEffect", lua_e2d_tervault_SpriteItem_removeSpriteEffect},
                                      {"detach", lua_e2d_tervault_SpriteItem_detach},
                                      {"setItemName", lua_e2d_tervault_SpriteItem_setItemName},
                                      {"setSort", lua_e2d_tervault_SpriteItem_setSort},
                                  });
    return 1;
}

} // namespace e2d
