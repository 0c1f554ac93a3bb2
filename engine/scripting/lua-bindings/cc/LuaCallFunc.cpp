/*
 * Runs a script callback as an action and copies such an action together with its handler. The
 * callback given to create is kept until execute calls it with the action and its target. To
 * clone, the handler id is looked up in ScriptHandlerMgr, the engine gives a second id for the
 * same function, and that id is registered for the copy, whose callback is then called with the
 * copy as its action.
 */
#include "scripting/lua-bindings/cc/LuaCallFunc.h"

#include "base/Log.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"

#include <new>

namespace e2d {

LuaCallFunc* LuaCallFunc::create(const ScriptCallback& func)
{
    auto* action = new (std::nothrow) LuaCallFunc();
    if (!action) {
        return nullptr;
    }
    action->initWithFunction(func);
    action->autorelease();
    return action;
}

bool LuaCallFunc::initWithFunction(const ScriptCallback& func)
{
    _functionLua = func;
    return true;
}

void LuaCallFunc::execute()
{
    if (_functionLua) {
        _functionLua(this, _target);
    } else {
        CallFuncN::execute();
    }
}

LuaCallFunc* LuaCallFunc::clone() const
{
    const auto callFuncType = ScriptHandlerMgr::HandlerType::CALLFUNC;
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(const_cast<LuaCallFunc*>(this), callFuncType);
    if (handler == 0) {
        return nullptr;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        log("LuaCallFunc::clone: handler %d cannot be copied without a script engine", handler);
        return nullptr;
    }

    auto* copy = new (std::nothrow) LuaCallFunc();
    if (!copy) {
        return nullptr;
    }
    if (_functionLua) {
        copy->_functionLua = _functionLua;
    }
    copy->autorelease();

    // The same script function under a second id, so that either action
    // can die without taking the other's callback with it.
    const int newHandler = engine->reallocateScriptHandler(handler);
    // The copy is already autoreleased and nothing is registered for it yet, so returning null
    // here leaves no action and no handler entry behind.
    if (newHandler <= 0) {
        log("LuaCallFunc::clone: handler %d has no script function to copy", handler);
        return nullptr;
    }
    ScriptHandlerMgr::getInstance()->registerScriptHandler(copy, newHandler, static_cast<int>(callFuncType));
    return copy;
}

} // namespace e2d
