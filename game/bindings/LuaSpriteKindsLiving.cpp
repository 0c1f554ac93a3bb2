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

} // namespace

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

E2D_KIND_ATTACH(SpriteMonster)

E2D_KIND_CELL_MOVE(SpriteMonster, notifyForceMove)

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

// --- SpriteMainPlayer --------------------------------------------------------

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

E2D_KIND_ATTACH(SpriteMainPlayer)

int lua_e2d_tervault_SpriteMainPlayer_touchMoveByDir(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, touchMoveByDir, 1, 2)
    const int32_t direction = call.readInt();
    const bool walkOnly = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->touchMoveByDir(direction, walkOnly);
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

int lua_e2d_tervault_SpriteMainPlayer_findPosByDir(lua_State* L)
{
    E2D_GAME_CALL(SpriteMainPlayer, findPosByDir, 2, 2)
    const Vec2 cell = call.readVec2();
    const uint32_t direction = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(self->findPosByDir(cell, static_cast<int>(direction)));
}

E2D_KIND_CELL_MOVE(SpriteMainPlayer, notifyForceMove)

namespace {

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

} // namespace

int lua_e2d_tervault_SpriteMainPlayer_doWalkAction(lua_State* L)
{
    return stepAction<&SpriteMainPlayer::doWalkAction>(L, "doWalkAction");
}

int lua_e2d_tervault_SpriteMainPlayer_doRunAction(lua_State* L)
{
    return stepAction<&SpriteMainPlayer::doRunAction>(L, "doRunAction");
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

// --- SpriteItem --------------------------------------------------------------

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

} // namespace e2d
