#pragma once
// The call-function action whose callback is a script handler. The handler
// is registered in ScriptHandlerMgr as type 2 (CALLFUNC) for the action;
// the script callback installed by the binding receives (this action, the
// target node). A clone calls the same script function under a handler id
// of its own, so it keeps working after the original is gone.

#include "2d/actions/CallFuncN.h"

#include <functional>

namespace e2d {

class LuaCallFunc : public CallFuncN {
public:
    using ScriptCallback = std::function<void(void* action, Node* target)>;

    static LuaCallFunc* create(const ScriptCallback& func);
    bool initWithFunction(const ScriptCallback& func);

    // Null when this action has no type-2 handler or its script function can
    // no longer be found.
    LuaCallFunc* clone() const override;
    // The script callback when set; otherwise the node function of CallFuncN.
    void execute() override;

protected:
    LuaCallFunc() = default;

    ScriptCallback _functionLua;
};

} // namespace e2d
