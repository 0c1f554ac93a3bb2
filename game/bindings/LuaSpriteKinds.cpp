#include "bindings/GameScriptCall.h"
#include "bindings/LuaGameModule.h"
#include "world/ActionData.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThingEffect.h"

namespace e2d {

// The sprite kinds and effects: their classes, bases and type-name entries.
// Kinds whose native classes this build does not have are registered without
// a run-time type.

int lua_register_e2d_tervault_SpriteThingEffect(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteThingEffect", "", nullptr, &typeid(SpriteThingEffect), {});
    return 1;
}

int lua_register_e2d_tervault_SpriteMainPlayer(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteMainPlayer", "SpriteThing", nullptr, nullptr, {});
    return 1;
}

int lua_register_e2d_tervault_SpriteTrap(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteTrap", "SpriteBase", nullptr, nullptr, {});
    return 1;
}

int lua_register_e2d_tervault_SpriteEffectShader(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteEffectShader", "cc.Sprite", nullptr, &typeid(SpriteEffectShader), {});
    return 1;
}

int lua_register_e2d_tervault_SpriteFollow(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteFollow", "SpriteThing", nullptr, nullptr, {});
    return 1;
}

int lua_register_e2d_tervault_SpriteMonster(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteMonster", "SpriteThing", nullptr, nullptr, {});
    return 1;
}

int lua_register_e2d_tervault_ActionData(lua_State* L)
{
    gamescript::registerGameClass(L, "ActionData", "", nullptr, &typeid(ActionData), {});
    return 1;
}

int lua_register_e2d_tervault_SpriteItem(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteItem", "SpriteBase", nullptr, nullptr, {});
    return 1;
}

} // namespace e2d
