#pragma once
// The engine classes that scripts see, registered as script classes with
// their bases (no methods: later registrations add those to the same
// tables) and recorded in the two type maps. The list lives in one table in
// LuaCoreTypes.cpp; extend it there.

#include <cstddef>
#include <typeinfo>

struct lua_State;

namespace e2d {

struct LuaCoreType {
    const char* module;                // "cc", "ccui", "ccs", "ccexp", "sp"
    const char* className;             // bare class name
    const char* base;                  // full script name of the base, "" for none
    const std::type_info* runtimeType; // null while the class does not exist natively
};

class LuaCoreTypes {
public:
    static const LuaCoreType* begin();
    static const LuaCoreType* end();
    static std::size_t count() { return static_cast<std::size_t>(end() - begin()); }

    // Registers every listed class (bases first) in its module and fills the
    // type maps. Needs an opened binding runtime.
    static void registerAll(lua_State* L);
};

} // namespace e2d
