#pragma once
// A Lua test host: installs a fresh LuaEngine over a generated resource tree
// (a temporary folder that is the only search path) and gives tests a
// recorder script function whose calls read back as text. Each test starts
// from a new script state.

#include "base/PoolManager.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

struct lua_State;

namespace e2d::test {

// A plain counted object standing in for engine objects (nodes, items...).
class ScriptTestObject : public Ref {
public:
    static ScriptTestObject* make(int* deaths = nullptr)
    {
        auto* o = new ScriptTestObject();
        o->_deaths = deaths;
        return o;
    }
    ~ScriptTestObject() override
    {
        if (_deaths) {
            ++*_deaths;
        }
    }

private:
    int* _deaths = nullptr;
};

class LuaTestHost : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; fails the test when it does not compile or raises.
    void run(const std::string& code);
    // Evaluates an expression in a fresh chunk and returns tostring(result).
    std::string eval(const std::string& expression);
    // Pushes the value of an expression; its absolute stack position.
    int push(const std::string& expression);
    // Everything "recorder" was called with: calls joined by ";", arguments
    // by "," (user values as their script type, tables as {a,b}).
    std::string recorded() { return eval("dumpCalls()"); }
    // Stores recorder as a handler id (a new id each time).
    int recorderHandler();

    TempTree tree;
    LuaEngine* engine = nullptr;
    LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace e2d::test
