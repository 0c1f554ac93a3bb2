#include "2d/core/Node.h"
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/ActionData.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThingEffect.h"

namespace e2d {

// Frame effects, outline sprites and action records.

namespace {

using gamescript::GameCall;

// --- SpriteThingEffect -------------------------------------------------------

} // namespace

// id, [direction = 0], [loop count = 1], [duration in ms = 0]
int lua_e2d_tervault_SpriteThingEffect_constructor(lua_State* L)
{
    auto call = GameCall::constructor(L, "SpriteThingEffect");
    const int argc = call.argc();
    if (argc < 1 || argc > 4) {
        return call.wrongCount(1);
    }
    const uint32_t id = call.readUnsigned();
    const uint32_t direction = argc >= 2 ? call.readUnsigned() : 0;
    const int32_t loops = argc >= 3 ? call.readInt() : 1;
    const int32_t duration = argc >= 4 ? call.readInt() : 0;
    if (!call.ok()) {
        return call.invalidArguments();
    }
    gamescript::pushOwnedObject(
        L, new SpriteThingEffect(static_cast<int>(id), static_cast<int>(direction), loops, duration),
        "SpriteThingEffect");
    return 1;
}

// The first value converts but is not used.
int lua_e2d_tervault_SpriteThingEffect_setMapPosition(lua_State* L)
{
    E2D_GAME_CALL(SpriteThingEffect, setMapPosition, 3, 3)
    const uint32_t unused = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_GAME_CHECKED
    self->setMapPosition(static_cast<int>(unused), static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

E2D_GAME_OBJECT_GETTER(SpriteThingEffect, getSprite, "cc.Sprite")

int lua_e2d_tervault_SpriteThingEffect_attach(lua_State* L)
{
    E2D_GAME_CALL(SpriteThingEffect, attach, 1, 1)
    auto* parent = call.readObject<Node>("cc.Node");
    E2D_GAME_CHECKED
    if (parent) {
        self->attach(parent);
    }
    return call.none();
}

// --- SpriteEffectShader ------------------------------------------------------

int lua_e2d_tervault_SpriteEffectShader_switchOutline(lua_State* L)
{
    E2D_GAME_CALL(SpriteEffectShader, switchOutline, 1, 2)
    const bool on = call.readBool();
    const Color3B color = call.argc() >= 2 ? call.readColor3B() : Color3B(255, 0, 0);
    E2D_GAME_CHECKED
    self->switchOutline(on, color);
    return call.none();
}

// --- ActionData --------------------------------------------------------------

// A record of its own (not the shared pool's) whose info entry 1 holds the value.
int lua_e2d_tervault_ActionData_constructor(lua_State* L)
{
    auto call = GameCall::constructor(L, "ActionData");
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const uint32_t value = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    ActionData* record = ActionData::create(static_cast<int>(value));
    record->reset();
    record->setInfo(1, static_cast<int32_t>(value));
    gamescript::pushOwnedObject(L, record, "ActionData");
    return 1;
}

} // namespace e2d
