#include "scripting/lua-bindings/GLNode.h"

#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/LuaEngine.h"
#include "scripting/lua-bindings/LuaStack.h"
#include "scripting/lua-bindings/ScriptHandlerMgr.h"

#include <new>

extern "C" {
#include "lua.h"
}

namespace e2d {

GLNode* GLNode::create()
{
    auto* node = new (std::nothrow) GLNode();
    if (!node) {
        return nullptr;
    }
    node->autorelease();
    return node;
}

GLNode::~GLNode() = default;

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _customCommand.init(_globalZOrder);
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const Mat4& transform, std::uint32_t flags)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    if (handler == 0) {
        return;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    {
        LuaStack::Frame frame(*stack);
        lua_createtable(L, 16, 0);
        for (int i = 0; i < 16; ++i) {
            stack->pushFloat(transform.m[i]);
            lua_rawseti(L, -2, i + 1);
        }
        stack->pushInt(static_cast<int>(flags));
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    }
    GL::invalidateStateCache();
}

} // namespace e2d
