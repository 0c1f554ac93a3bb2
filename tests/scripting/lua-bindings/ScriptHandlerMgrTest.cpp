/*
 * Checks the registry that ties script function ids to C++ objects under a type number, mainly
 * what becomes of an id when it is replaced, unregistered, removed with all others, or when its
 * object dies. Tests make ids with recorderHandler() or register from a script, then ask the
 * registry for the entry and the LuaStack for the function. The registry is one shared instance,
 * so each test works with objects of its own.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

extern "C" {
#include "lua.h"
}

namespace e2d::test {

namespace {

class ScriptHandlerMgrTest : public LuaTestHost {
protected:
    ScriptHandlerMgr* mgr() { return ScriptHandlerMgr::getInstance(); }
    bool hasFunction(int handler)
    {
        // The function is on the stack only if the id was found, so only then is there something
        // to pop.
        const bool has = stack->pushFunctionByHandler(handler);
        if (has) {
            lua_pop(L, 1);
        }
        return has;
    }
};

TEST_F(ScriptHandlerMgrTest, ReplacingAHandlerForgetsTheOldId)
{
    ScriptTestObject* node = ScriptTestObject::make();
    const int first = recorderHandler();
    const int second = recorderHandler();
    mgr()->registerScriptHandler(node, first, 0);
    mgr()->registerScriptHandler(node, second, 0);
    ASSERT_EQ(mgr()->handlersOf(node)->size(), 1u);
    EXPECT_EQ(mgr()->getObjectHandler(node, 0), second);
    // A registered id belongs to the registry. Once second takes its place, first no longer leads
    // to a function and a caller must not go on using it.
    EXPECT_FALSE(hasFunction(first));
    EXPECT_TRUE(hasFunction(second));
    node->release();
}

TEST_F(ScriptHandlerMgrTest, UnregisteringKeepsTheEntrySoCustomTypesRestart)
{
    ScriptTestObject* node = ScriptTestObject::make();
    mgr()->registerScriptHandler(node, recorderHandler(), 0);
    mgr()->unregisterScriptHandler(node, 0);
    EXPECT_EQ(mgr()->getObjectHandler(node, 0), 0);
    EXPECT_TRUE(mgr()->hasEntry(node));
    // The entry still exists but holds no handler, and in that state custom types begin at 10000
    // and go up by one.
    EXPECT_EQ(mgr()->addCustomHandler(node, recorderHandler()), 10000);
    EXPECT_EQ(mgr()->addCustomHandler(node, recorderHandler()), 10001);
    EXPECT_EQ(mgr()->addCustomHandler(node, recorderHandler()), 10002);

    ScriptTestObject* other = ScriptTestObject::make();
    mgr()->registerScriptHandler(other, recorderHandler(), 0);
    // Here a handler of type 0 is still registered, so the custom type is the next number, 1, and
    // not 10000.
    EXPECT_EQ(mgr()->addCustomHandler(other, recorderHandler()), 1);
    EXPECT_EQ(mgr()->getObjectHandler(nullptr, 0), 0);
    // A null object is ignored: no entry appears, and a lookup answers 0, the same as for a type
    // without a handler.
    mgr()->registerScriptHandler(nullptr, 5, 0);
    EXPECT_FALSE(mgr()->hasEntry(nullptr));
    node->release();
    other->release();
}

TEST_F(ScriptHandlerMgrTest, RemovingAllHandlersForgetsEveryIdAndTheEntry)
{
    ScriptTestObject* node = ScriptTestObject::make();
    // The ids are kept here because the registry can't name them once the handlers are removed.
    // The types 0, 4 and 40 leave gaps, so removal can't depend on consecutive numbers.
    const int ids[] = {recorderHandler(), recorderHandler(), recorderHandler()};
    mgr()->registerScriptHandler(node, ids[0], 0);
    mgr()->registerScriptHandler(node, ids[1], 4);
    mgr()->registerScriptHandler(node, ids[2], 40);
    mgr()->removeObjectAllHandlers(node);
    for (int id : ids) {
        EXPECT_FALSE(hasFunction(id));
    }
    EXPECT_FALSE(mgr()->hasEntry(node));
    node->release();
}

TEST_F(ScriptHandlerMgrTest, AnObjectsHandlersDieWithIt)
{
    ScriptTestObject* node = ScriptTestObject::make();
    stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "node");
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(node, recorder, 0)");
    const int handler = mgr()->getObjectHandler(node, 0);
    ASSERT_GT(handler, 0);
    // The script global node still exists, yet this release ends the object: a script variable
    // doesn't keep it alive. Its entry and the function behind the id must go with it.
    node->release();
    EXPECT_FALSE(hasFunction(handler));
    EXPECT_FALSE(mgr()->hasEntry(node));
}

TEST_F(ScriptHandlerMgrTest, ScriptApiRegistersUnregistersAndReportsBadArguments)
{
    ScriptTestObject* node = ScriptTestObject::make();
    stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "node");
    run("mgr = ScriptHandlerMgr:getInstance() mgr:registerScriptHandler(node, recorder, 12345)");
    EXPECT_GT(mgr()->getObjectHandler(node, 12345), 0) << "any number is stored as the type";
    run("mgr:unregisterScriptHandler(node, 12345)");
    EXPECT_EQ(mgr()->getObjectHandler(node, 12345), 0);
    run("mgr:registerScriptHandler(node, recorder, 1) mgr:removeObjectAllHandlers(node)");
    EXPECT_FALSE(mgr()->hasEntry(node));

    // pcall takes the method itself, so mgr is passed as its first argument, and select(2, ...)
    // keeps just the error message. The 3 stands where the function is expected.
    const std::string notFunction = eval("select(2, pcall(mgr.registerScriptHandler, mgr, node, 3, 0))");
    EXPECT_NE(notFunction.find("error in function 'registerScriptHandler'"), std::string::npos) << notFunction;
    EXPECT_NE(notFunction.find("[not function]"), std::string::npos) << notFunction;
    // The number 1 stands in the object's place here, and the call after it leaves the object out;
    // both must raise an error that names the method.
    EXPECT_NE(eval("select(2, pcall(mgr.unregisterScriptHandler, mgr, 1, 0))").find("unregisterScriptHandler"),
              std::string::npos);
    EXPECT_NE(eval("select(2, pcall(mgr.removeObjectAllHandlers, mgr))").find("removeObjectAllHandlers"),
              std::string::npos);
    node->release();
}

} // namespace

} // namespace e2d::test
