#pragma once
// The two maps that let a native object reach scripts under its most
// specific script type: run-time type name -> script type name, and bare
// class name -> script type name. Every class registration adds one entry
// to each. Main thread only.

#include <string>
#include <typeinfo>
#include <unordered_map>

namespace e2d {

class LuaTypeMaps {
public:
    using Map = std::unordered_map<std::string, std::string>;

    static Map& byRuntimeType();
    static Map& byClassName();

    // Records a class; a null runtime type fills only the class-name map.
    static void add(const std::type_info* runtimeType, const std::string& className, const std::string& scriptName);
    // The script type of a run-time type, or null when none is recorded.
    static const std::string* find(const std::type_info& runtimeType);
};

} // namespace e2d
