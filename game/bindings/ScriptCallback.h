#pragma once
// A script function kept under a handler id for one native callback. Copies
// of a native callback share one ScriptCallback; the id is released when the
// last copy goes, after the call or when the native side drops the request,
// so ids do not pile up in the registry. A call made after the engine's
// script state was replaced does nothing. Main thread only.

#include <memory>

struct lua_State;

namespace e2d {

class LuaStack;

class ScriptCallback {
public:
    // Stores the function at the absolute index; handler 0 when it is not
    // a function (calls then do nothing).
    static std::shared_ptr<ScriptCallback> store(lua_State* L, int index);

    ScriptCallback(lua_State* L, int handler) : _state(L), _handler(handler) {}
    ~ScriptCallback();
    ScriptCallback(const ScriptCallback&) = delete;
    ScriptCallback& operator=(const ScriptCallback&) = delete;

    int handler() const { return _handler; }
    // The engine's stack while it still runs the state of the handler.
    LuaStack* stack() const;
    // Runs the function with the numArgs values pushed on stack(), then
    // clears the stack.
    void run(int numArgs) const;

private:
    lua_State* _state;
    int _handler;
};

} // namespace e2d
