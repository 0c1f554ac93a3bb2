/*
 * Ties a script function's handler id to a shared object: store registers it, run calls it and
 * destruction releases it, the last two only through stack().
 */
#include "bindings/ScriptCallback.h"

#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

namespace e2d {

std::shared_ptr<ScriptCallback> ScriptCallback::store(lua_State* L, int index)
{
    return std::make_shared<ScriptCallback>(L, refScriptFunction(L, index));
}

ScriptCallback::~ScriptCallback()
{
    if (_handler != 0) {
        if (LuaStack* s = stack()) {
            s->removeScriptHandler(_handler);
        }
    }
}

LuaStack* ScriptCallback::stack() const
{
    LuaEngine* engine = LuaEngine::peekInstance();
    // Compares state pointers, so the id is not used in a script state other than the one it was
    // registered in.
    if (!engine || !engine->getLuaStack() || engine->getLuaStack()->getLuaState() != _state) {
        return nullptr;
    }
    return engine->getLuaStack();
}

void ScriptCallback::run(int numArgs) const
{
    LuaStack* s = stack();
    if (!s) {
        return;
    }
    s->executeFunctionByHandler(_handler, numArgs);
    s->clean();
}

} // namespace e2d
