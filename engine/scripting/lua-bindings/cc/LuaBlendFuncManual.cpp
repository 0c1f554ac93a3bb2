// The blend function of drawn nodes as two plain numbers, node:setBlendFunc
// (source, destination). Any other argument form goes to the generated
// function, which takes one {src, dst} table.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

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

template <typename Node> int setBlendFuncOf(lua_State* L, const char* type, lua_CFunction generated)
{
    if (lua_gettop(L) != 3) {
        return generated(L);
    }
    const std::string name = StringUtils::format("%s%s", type, ":setBlendFunc");
    auto* node = self<Node>(L, type, name.c_str());
    std::int32_t source = 0;
    std::int32_t destination = 0;
    if (!readLuaInt32(L, 2, &source, name.c_str()) || !readLuaInt32(L, 3, &destination, name.c_str())) {
        return 0;
    }
    node->setBlendFunc({static_cast<GLenum>(source), static_cast<GLenum>(destination)});
    return 0;
}

} // namespace

int lua_e2d_DrawNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<DrawNode>(L, "cc.DrawNode", lua_e2d_DrawNode_setBlendFunc);
}

int lua_e2d_Sprite_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<Sprite>(L, "cc.Sprite", lua_e2d_Sprite_setBlendFunc);
}

int lua_e2d_LayerColor_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<LayerColor>(L, "cc.LayerColor", lua_e2d_LayerColor_setBlendFunc);
}

int lua_e2d_ParticleSystem_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<ParticleSystem>(L, "cc.ParticleSystem", lua_e2d_ParticleSystem_setBlendFunc);
}

int lua_e2d_SpriteBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<SpriteBatchNode>(L, "cc.SpriteBatchNode", lua_e2d_SpriteBatchNode_setBlendFunc);
}

int lua_e2d_MotionStreak_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<MotionStreak>(L, "cc.MotionStreak", lua_e2d_MotionStreak_setBlendFunc);
}

int lua_e2d_AtlasNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<AtlasNode>(L, "cc.AtlasNode", lua_e2d_AtlasNode_setBlendFunc);
}

int lua_e2d_ParticleBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncOf<ParticleBatchNode>(L, "cc.ParticleBatchNode", lua_e2d_ParticleBatchNode_setBlendFunc);
}

} // namespace e2d::manual
