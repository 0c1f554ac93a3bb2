/*
 * Holds the two name maps, each built on first use and never deleted, so they remain usable during
 * static destruction.
 */
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"

namespace e2d {

LuaTypeMaps::Map& LuaTypeMaps::byRuntimeType()
{
    static Map* map = [] {
        auto* m = new Map();
        m->max_load_factor(1.0f);
        return m;
    }();
    return *map;
}

LuaTypeMaps::Map& LuaTypeMaps::byClassName()
{
    static Map* map = [] {
        auto* m = new Map();
        m->max_load_factor(1.0f);
        return m;
    }();
    return *map;
}

// Adding a key again overwrites its script name, so the latest registration wins.
void LuaTypeMaps::add(const std::type_info* runtimeType, const std::string& className, const std::string& scriptName)
{
    if (runtimeType) {
        byRuntimeType()[runtimeType->name()] = scriptName;
    }
    if (!className.empty()) {
        byClassName()[className] = scriptName;
    }
}

// The returned pointer stays valid while further classes are added.
const std::string* LuaTypeMaps::find(const std::type_info& runtimeType)
{
    const Map& map = byRuntimeType();
    auto it = map.find(runtimeType.name());
    return it == map.end() ? nullptr : &it->second;
}

} // namespace e2d
