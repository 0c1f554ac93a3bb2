#pragma once
// Seam: the typed calls of script globals that the script engine's stack
// provides. The script bridge implements this over its Lua stack and installs
// it with LuaObjectBridge::setScriptCalls; until then every call is a no-op
// returning 0. Main thread only.
//
// Argument kinds: I integer; S text (skipped when empty, except the first
// text of doLuaBySDD and doLuaByS2Int); V untyped pointer with a script type
// name (skipped when null or the name is empty); O engine object with a
// script type name (same skip rule); D double. Results: the script
// function's numeric or boolean result, 0 for anything else, a missing
// function or a script error. Global and table reads give the script value
// as a Value (nothing for nil or a missing table).

#include "base/Value.h"

#include <string>

namespace e2d {

class Ref;

class ScriptGlobalCalls {
public:
    virtual ~ScriptGlobalCalls() = default;

    virtual int doLuaBy3Int(const char* name, int a, int b, int c) = 0;
    virtual int doLuaBy3String(const char* name, const char* a, const char* b, const char* c) = 0;
    virtual int doLuaByVSVSS(const char* name, void* p1, const char* type1, void* p2, const char* type2,
                             const char* text) = 0;
    virtual int doLuaByOSOSS(const char* name, Ref* o1, const char* type1, Ref* o2, const char* type2,
                             const char* text) = 0;
    virtual int doLuaByIVSS(const char* name, int a, void* p, const char* type, const char* text) = 0;
    virtual int doLuaBy5IntVSS(const char* name, int a, int b, int c, int d, int e, void* p, const char* type,
                               const char* text) = 0;
    virtual int doLuaByIOSS(const char* name, int a, Ref* o, const char* type, const char* text) = 0;
    virtual int doLuaByIOS3Int(const char* name, int a, Ref* o, const char* type, int b, int c, int d) = 0;
    virtual int doLuaBySOS(const char* name, const char* text, Ref* o, const char* type) = 0;
    virtual int doLuaBySDD(const char* name, const char* text, double a, double b) = 0;
    virtual int doLuaByS2Int(const char* name, const char* text, int a, int b) = 0;
    virtual int executeScriptFile(const char* fileName) = 0;
    virtual Value getGlobalValue(const std::string& name) = 0;
    virtual Value getTableValue(const std::string& table, const std::string& key) = 0;
};

} // namespace e2d
