#pragma once
// The scripts' way to the platform side: the global table "LuaObjcBridge"
// with its one function "callStaticMethod"(class name, method name,
// arguments). The call is answered by the methods registered in
// PlatformClassRegistry and returns two values: true and the method's
// result, or false and an error code (ErrorCode). Nothing raises a script
// error.
//
// A table as third argument selects the method name with ":" appended and
// is handed over as a dictionary (string keys; booleans, numbers as
// doubles, strings, and functions as LuaBridge ids, which retains them);
// other entries are left out. Results are pushed by the method's return
// type code: none -> nil, "B" boolean, "i" integer, "f" number, "@" by the
// value's own type (dictionaries as tables, recursively; arrays and other
// values as their description text); any other code gives nil and a log
// line. Main thread only.

#include <string>

struct lua_State;

namespace e2d {

class Value;

class LuaObjcBridge {
public:
    enum ErrorCode : int {
        INVALID_PARAMETERS = -1,
        CLASS_NOT_FOUND = -2,
        NO_SELECTOR = -3,
        EXCEPTION = -4,
        METHOD_NOT_FOUND = -5,
    };

    // Records the state for LuaBridge and sets the global "LuaObjcBridge".
    static void registerBridge(lua_State* L);
    // The state is closing: LuaBridge forgets it when it is the one recorded.
    static void unregisterBridge(lua_State* L);

    // "callStaticMethod" itself.
    static int callObjcStaticMethod(lua_State* L);

    // The description text of a value that scripts receive as text.
    static std::string describe(const Value& value);
};

} // namespace e2d
