// The blend function of drawn nodes as two plain numbers, node:setBlendFunc
// (source, destination). Any other argument form goes to the generated
// function, which takes one {src, dst} table.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/core/BlendProtocol.h"
#include "2d/draw/AtlasNode.h"
#include "2d/draw/DrawNode.h"
#include "2d/draw/MotionStreak.h"
#include "2d/layers/LayerColor.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystem.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "base/StringUtils.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/generated/LuaBindingsCc.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

namespace e2d::manual {

namespace {

// A class whose setBlendFunc also takes two numbers: its script type, the
// generated function for the other forms, and its object from argument 1.
struct TwoNumberBlendFunc {
    const char* type;
    lua_CFunction generated;
    BlendProtocol* (*target)(lua_State* L, const char* type, const char* name);
};

template <typename Node> BlendProtocol* blendTarget(lua_State* L, const char* type, const char* name)
{
    return self<Node>(L, type, name);
}

constexpr TwoNumberBlendFunc kTwoNumberBlendFuncs[] = {
    {"cc.DrawNode", lua_e2d_DrawNode_setBlendFunc, blendTarget<DrawNode>},
    {"cc.Sprite", lua_e2d_Sprite_setBlendFunc, blendTarget<Sprite>},
    {"cc.LayerColor", lua_e2d_LayerColor_setBlendFunc, blendTarget<LayerColor>},
    {"cc.ParticleSystem", lua_e2d_ParticleSystem_setBlendFunc, blendTarget<ParticleSystem>},
    {"cc.SpriteBatchNode", lua_e2d_SpriteBatchNode_setBlendFunc, blendTarget<SpriteBatchNode>},
    {"cc.MotionStreak", lua_e2d_MotionStreak_setBlendFunc, blendTarget<MotionStreak>},
    {"cc.AtlasNode", lua_e2d_AtlasNode_setBlendFunc, blendTarget<AtlasNode>},
    {"cc.ParticleBatchNode", lua_e2d_ParticleBatchNode_setBlendFunc, blendTarget<ParticleBatchNode>},
};

int setBlendFuncFromNumbers(lua_State* L)
{
    const auto& form = rowOf<TwoNumberBlendFunc>(L);
    if (lua_gettop(L) != 3) {
        return form.generated(L);
    }
    const std::string name = StringUtils::format("%s%s", form.type, ":setBlendFunc");
    BlendProtocol* node = form.target(L, form.type, name.c_str());
    std::int32_t source = 0;
    std::int32_t destination = 0;
    if (!readLuaInt32(L, 2, &source, name.c_str()) || !readLuaInt32(L, 3, &destination, name.c_str())) {
        return 0;
    }
    node->setBlendFunc({static_cast<GLenum>(source), static_cast<GLenum>(destination)});
    return 0;
}

} // namespace

void addTwoNumberBlendFuncs(lua_State* L)
{
    for (const TwoNumberBlendFunc& form : kTwoNumberBlendFuncs) {
        addFunctionWithRow(L, form.type, "setBlendFunc", setBlendFuncFromNumbers, &form);
    }
}

} // namespace e2d::manual
