/*
 * Checks the bridge between native code and script against a real Lua engine. The set-up loads
 * globals and functions into the engine and then installs the shared script calls behind
 * LuaObjectBridge, through which the tests read values and call functions. Native reports go the
 * other way: a ProcMsgMgr raises an event, the listener registered by function name stores what it
 * got in a global, and the test reads that global back. The bridge and the engine are
 * process-wide, so the tear-down has to undo both.
 */
#include "scriptcalls/LuaScriptGlobalCalls.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MyByteArray.h"
#include "connection/ProcMsgMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <gtest/gtest.h>

#include <memory>

using namespace e2d;

// The bridge over a real script state: listeners written in script receive
// the native reports, and script globals read back as values.
class LuaScriptGlobalCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _engine = e2d::LuaEngine::getInstance();
        e2d::ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        ASSERT_EQ(_engine->executeString(R"(
            G_RENDER_TICK = 120
            cfg = { name = "north", speed = 2.5, shown = true }
            function on_lost(code, index, zero)
              lastLost = code .. "," .. index .. "," .. zero
              return 5
            end
            function on_msg(index, array, text)
              lastMsg = tostring(index) .. ":" .. tostring(text)
            end
            function fails() error("boom") end
        )"),
                  0);
        // Installed after the script has loaded, so the functions named by the tests exist before
        // the bridge can call them.
        LuaObjectBridge::setScriptCalls(&LuaScriptGlobalCalls::shared());
    }
    void TearDown() override
    {
        // The two ids that the listener test registers; left in place, they would name functions
        // of a script that later tests do not load.
        LuaObjectBridge::remLuaEventListener(3);
        LuaObjectBridge::remLuaEventListener(4);
        LuaObjectBridge::setScriptCalls(nullptr);
        e2d::ScriptEngineManager::getInstance()->removeScriptEngine();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    e2d::LuaEngine* _engine = nullptr;
};

TEST_F(LuaScriptGlobalCallsTest, GlobalsAndTableFieldsReadAsValues)
{
    EXPECT_EQ(LuaObjectBridge::getGlobalValue("G_RENDER_TICK").asInt(), 120);
    EXPECT_EQ(LuaObjectBridge::getTableValue("cfg", "name").asString(), "north");
    // Numbers come back as integers, truncated; only numbers and texts count.
    const e2d::Value speed = LuaObjectBridge::getTableValue("cfg", "speed");
    EXPECT_EQ(speed.getType(), e2d::Value::Type::INTEGER);
    EXPECT_EQ(speed.asInt(), 2);
    EXPECT_TRUE(LuaObjectBridge::getTableValue("cfg", "shown").isNull());
    EXPECT_TRUE(LuaObjectBridge::getGlobalValue("G_MISSING").isNull());
    EXPECT_TRUE(LuaObjectBridge::getTableValue("G_RENDER_TICK", "x").isNull()); // not a table
    EXPECT_TRUE(LuaObjectBridge::getTableValue("nothing", "x").isNull());
}

TEST_F(LuaScriptGlobalCallsTest, ListenersWrittenInScriptReceiveNativeReports)
{
    ProcMsgMgr store;
    LuaObjectBridge::addLuaEventListener(3, "on_lost");
    LuaObjectBridge::addLuaEventListener(4, "on_msg");
    store.onSocketError(7, 1);
    // The listener joins its three arguments, so this text proves their order and that a zero
    // follows the two values given above.
    EXPECT_EQ(LuaObjectBridge::getGlobalValue("lastLost").asString(), "7,1,0");
    EXPECT_EQ(LuaObjectBridge::doLuaBy3Int("on_lost", 1, 2, 3), 5);

    // A packet without a native handler reaches the script with the index;
    // the empty text is left out.
    const uint8_t packet[] = {10, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0, 0, 0, 0, 0};
    std::unique_ptr<MyByteArray> array(MyByteArray::create(64));
    array->setBytes(packet, sizeof(packet));
    store.parseSvrMsg(*array, 1);
    // tostring(nil) gives "nil", so the text argument was absent; an empty string would have left
    // "1:".
    EXPECT_EQ(LuaObjectBridge::getGlobalValue("lastMsg").asString(), "1:nil");

    // Missing functions and script errors answer 0.
    EXPECT_EQ(LuaObjectBridge::doLuaBy3Int("no_such_function", 1, 2, 3), 0);
    // The script error is swallowed, so a caller cannot tell it from a function that returned 0.
    EXPECT_EQ(LuaObjectBridge::doLuaBy3String("fails", "a", "", ""), 0);
}
