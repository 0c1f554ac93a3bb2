/*
 * Runs call-function actions whose effect is a Lua function, and checks what happens to their
 * handlers when an action is cloned or destroyed. The fixture supplies a native callback that
 * finds the handler registered for the running action and calls it with the action and its node.
 * The Lua functions report to recorder, and recorded() returns what they were given. An action
 * must be registered with ScriptHandlerMgr before it is stepped or cloned, or there is no handler
 * to call or copy.
 */
#include "LuaTestHost.h"

#include "2d/actions/Sequence.h"
#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/cc/LuaCallFunc.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"

extern "C" {
#include "lua.h"
}

namespace e2d::test {

namespace {

class LuaCallFuncTest : public LuaTestHost {
protected:
    ScriptHandlerMgr* mgr() { return ScriptHandlerMgr::getInstance(); }

    // What the script binding installs: look up the running action's
    // type-2 handler and call it with (action, node).
    LuaCallFunc::ScriptCallback scriptCallback()
    {
        // The lambda copies the stack pointer instead of capturing the fixture; the stack has to
        // outlive every action that holds the callback.
        LuaStack* s = stack;
        return [s](void* action, Node* target) {
            const int handler =
                ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::CALLFUNC);
            if (handler == 0) {
                return;
            }
            // Push order is argument order, and the 2 below must match the number of values
            // pushed.
            s->pushObject(static_cast<LuaCallFunc*>(action), "cc.CallFunc");
            s->pushObject(target, "cc.Node");
            s->executeFunctionByHandler(handler, 2);
            s->clean();
        };
    }

    // A script call-function action owned by the test and known to scripts.
    LuaCallFunc* scriptAction(const std::string& tag)
    {
        // The function and the global for the action must exist before the registration line runs,
        // as it names both. tag becomes part of the global names, so "B" gives onCallB and
        // actionB.
        run("function onCall" + tag + "(action, node) recorder('" + tag + "', action, node) end");
        LuaCallFunc* action = LuaCallFunc::create(scriptCallback());
        // This reference belongs to the caller, who has to release it.
        action->retain();
        stack->pushObject(action, "cc.CallFunc");
        lua_setglobal(L, ("action" + tag).c_str());
        run("ScriptHandlerMgr:getInstance():registerScriptHandler(action" + tag + ", onCall" + tag + ", 2)");
        return action;
    }

    static Node* ownedNode()
    {
        Node* node = Node::create();
        node->retain();
        return node;
    }
};

TEST_F(LuaCallFuncTest, CallsItsScriptFunctionWithTheActionAndTheNode)
{
    LuaCallFunc* action = scriptAction("A");
    Node* node = ownedNode();
    // The target must be set before the step; a single step of zero length then completes the
    // action.
    action->startWithTarget(node);
    action->step(0.0f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(recorded(), "A,cc.CallFunc,cc.Node");
    EXPECT_EQ(lua_gettop(L), 0);
    action->release();
    node->release();
}

TEST_F(LuaCallFuncTest, WithoutScriptCallbackItBehavesAsCallFuncN)
{
    LuaCallFunc* action = LuaCallFunc::create(nullptr);
    Node* node = ownedNode();
    action->startWithTarget(node);
    action->step(0.0f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(recorded(), "");
    node->release();
}

TEST_F(LuaCallFuncTest, CloneWithoutHandlerIsNull)
{
    LuaCallFunc* action = LuaCallFunc::create(scriptCallback());
    // The action has a callback but was never registered, so clone has no handler to copy and
    // returns null.
    EXPECT_EQ(action->clone(), nullptr);
}

TEST_F(LuaCallFuncTest, CloneKeepsWorkingAfterTheOriginalDies)
{
    LuaCallFunc* original = scriptAction("B");
    const int originalHandler = mgr()->getObjectHandler(original, 2);
    LuaCallFunc* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    // The copy needs its own reference, since the pool is cleared further down.
    copy->retain();
    const int copyHandler = mgr()->getObjectHandler(copy, 2);
    EXPECT_NE(copyHandler, 0);
    // The clone has an id of its own, so removing the original's handler does not take the copy's
    // function away.
    EXPECT_NE(copyHandler, originalHandler);

    // The original's script side goes with it, handlers included.
    run("actionB = nil");
    // Three things let go of the original: the Lua global, the reference from scriptAction, and
    // the pool.
    original->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(mgr()->getObjectHandler(original, 2), 0);
    EXPECT_FALSE(stack->pushFunctionByHandler(originalHandler));

    Node* node = ownedNode();
    // Inside a sequence, as scripts usually run it.
    Sequence* sequence = Sequence::create(copy, nullptr);
    sequence->startWithTarget(node);
    sequence->step(0.0f);
    EXPECT_EQ(recorded(), "B,cc.CallFunc,cc.Node");

    // A clone of the clone gets yet another id.
    LuaCallFunc* second = copy->clone();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(mgr()->getObjectHandler(second, 2), copyHandler);
    // Removes the handler that cloning created for second, which the test does not use further.
    mgr()->removeObjectAllHandlers(second);
    copy->release();
    node->release();
}

} // namespace
} // namespace e2d::test
