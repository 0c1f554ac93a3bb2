#include "LuaTestHost.h"

#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"

extern "C" {
#include "lua.h"
}

#include <string>

namespace e2d::test {

namespace {

// Real nodes in a running tree report their life cycle through the
// installed engine to handlers that scripts registered on them.
class LuaNodeEventsTest : public LuaTestHost {
public:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        // Made after the engine is installed: a node takes its script kind
        // at construction.
        root = makeNode();
        root->onEnter();
        root->onEnterTransitionDidFinish();
    }
    void TearDown() override
    {
        root->onExitTransitionDidStart();
        root->onExit();
        root->cleanup();
        root->release();
        LuaTestHost::TearDown();
    }
    // Owned by the test, released explicitly.
    static Node* makeNode()
    {
        Node* node = Node::create();
        node->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        return node;
    }
    // Hands the node to scripts as the global `name` and registers a node
    // handler there that records (name, event).
    void watch(Node* node, const std::string& name)
    {
        stack->pushObject(node, "cc.Ref");
        lua_setglobal(L, name.c_str());
        run("ScriptHandlerMgr:getInstance():registerScriptHandler(" + name + ", function(e) recorder('" + name +
            "', e) end, 0)");
    }

    Node* root = nullptr;
};

TEST_F(LuaNodeEventsTest, AddAndRemoveInARunningTreeReachScriptHandlers)
{
    struct Case {
        const char* what;
        bool cleanup;
        const char* expected;
    };
    // Children enter, finish and exit before their parent; cleanup runs
    // parent first.
    const Case cases[] = {
        {"removed with cleanup", true,
         "leaf,enter;child,enter;leaf,enterTransitionFinish;child,enterTransitionFinish;"
         "leaf,exitTransitionStart;child,exitTransitionStart;leaf,exit;child,exit;child,cleanup;leaf,cleanup"},
        {"removed without cleanup", false,
         "leaf,enter;child,enter;leaf,enterTransitionFinish;child,enterTransitionFinish;"
         "leaf,exitTransitionStart;child,exitTransitionStart;leaf,exit;child,exit"},
    };
    for (const Case& c : cases) {
        run("calls = {}");
        Node* child = makeNode();
        Node* leaf = makeNode();
        child->addChild(leaf); // not running yet: no events
        watch(child, "child");
        watch(leaf, "leaf");
        EXPECT_EQ(recorded(), "") << c.what;
        root->addChild(child);
        root->removeChild(child, c.cleanup);
        EXPECT_EQ(recorded(), c.expected) << c.what;
        EXPECT_EQ(eval("tolua.type(child)"), "cc.Node") << c.what;
        leaf->release();
        child->release();
        // The script side of a destroyed node is cleared, handlers included.
        EXPECT_EQ(eval("tolua.isnull(child)"), "true") << c.what;
        EXPECT_EQ(eval("tolua.isnull(leaf)"), "true") << c.what;
    }
}

TEST_F(LuaNodeEventsTest, OnlyTheHandlersOfTheNodeThatChangedAreCalled)
{
    Node* a = makeNode();
    Node* b = makeNode();
    watch(a, "a");
    watch(b, "b");
    root->addChild(a);
    root->addChild(b);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(a, 0);
    root->removeChild(a, true);
    root->removeChild(b, true);
    EXPECT_EQ(recorded(), "a,enter;a,enterTransitionFinish;b,enter;b,enterTransitionFinish;"
                          "b,exitTransitionStart;b,exit;b,cleanup");
    a->release();
    b->release();
}

} // namespace

} // namespace e2d::test
