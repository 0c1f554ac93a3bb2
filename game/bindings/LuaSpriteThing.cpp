// The hand-written functions of SpriteThing; the others are generated
// (tools/luabindgen/modules/tervault.toml). Here: the effect scales the
// scripts give apart and the native side keeps packed.
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThing.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// name, effect id, z order, [position], [direction], [no download],
// [additive], [x scale], [y scale]: the two scales are packed as the native
// side keeps them (x in the low 32 bits, y in the high ones).
template <SpriteEffectShader* (SpriteThing::*add)(const std::string&, int, int, const Vec2&, int, bool, bool, int64_t)>
int addEffectTo(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    const int argc = call.argc();
    if (argc < 3 || argc > 9) {
        return call.wrongCount(3);
    }
    const std::string name = call.readString();
    const int32_t effectId = call.readInt();
    const int32_t zOrder = call.readInt();
    const Vec2 position = argc >= 4 ? call.readVec2() : Vec2::ZERO;
    const int32_t direction = argc >= 5 ? call.readInt() : 0;
    const bool noDownload = argc >= 6 ? call.readBool() : false;
    const bool additive = argc >= 7 ? call.readBool() : false;
    const int32_t scaleX = argc >= 8 ? call.readInt() : 0;
    const int32_t scaleY = argc >= 9 ? call.readInt() : 0;
    if (!call.ok()) {
        return call.invalidArguments();
    }
    const int64_t scale = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(scaleY)) << 32) |
                                               static_cast<uint32_t>(scaleX));
    return call.object((self->*add)(name, effectId, zOrder, position, direction, noDownload, additive, scale),
                       "cc.Sprite");
}

} // namespace

int lua_e2d_tervault_SpriteThing_addEffect(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffect>(L, "addEffect");
}

int lua_e2d_tervault_SpriteThing_addEffectBody(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffectBody>(L, "addEffectBody");
}

} // namespace e2d
