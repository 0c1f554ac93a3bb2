#pragma once
// Stable integer ids for script functions handed to the platform side. The
// platform keeps only the id; it pushes the function again by id to call
// back and releases the id when done. Each function has one id for as long
// as it is retained; an id's retain count grows with every hand-over and the
// id (with the registry's hold on the function) goes when it drops below 1.
// Ids start at 1 and are not reused within a run.
//
// Two registry tables of the state hold it all: "lua_bridge_function_id"
// (function -> id) and "lua_bridge_function_id_retain" (id -> count).
// Main thread only.

struct lua_State;

namespace e2d {

class LuaStack;

class LuaBridge {
public:
    // The stack of the script engine.
    static LuaStack* getStack();

    // The state whose functions the ids name; set when the bridge is
    // registered on a state, cleared when that state closes.
    static void setState(lua_State* L);
    static lua_State* getState();

    // Gives the function at `functionIndex` (relative to the top, or
    // absolute) its id, or the one it has, and counts one more retain;
    // *retainCount receives the new count. The stack is left as it was.
    // 0 when the value there is not a function.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCount);

    // -1 with the function on top of the stack and the id table just below
    // it; 0 (and the stack as it was) when no function has that id. The
    // caller pushes the arguments, runs it and removes both afterwards.
    static int pushLuaFunctionById(int functionId);

    // Counts one release; the retain count left (0 once the id is gone, and
    // for an id that has none).
    static int releaseLuaFunctionById(int functionId);
};

} // namespace e2d
