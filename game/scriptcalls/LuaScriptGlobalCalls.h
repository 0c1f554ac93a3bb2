#pragma once
// The script side of LuaObjectBridge: every typed call and value read goes
// to the stack of the script engine of the moment (LuaEngine::getInstance,
// made on first use), so a stack rebuilt by a reload is picked up. Install
// it with LuaObjectBridge::setScriptCalls(&LuaScriptGlobalCalls::shared()).
// Main thread only.

#include "connection/ScriptGlobalCalls.h"

namespace e2d {

class LuaScriptGlobalCalls : public ScriptGlobalCalls {
public:
    int doLuaBy3Int(const char* name, int a, int b, int c) override;
    int doLuaBy3String(const char* name, const char* a, const char* b, const char* c) override;
    int doLuaByVSVSS(const char* name, void* p1, const char* type1, void* p2, const char* type2,
                     const char* text) override;
    int doLuaByOSOSS(const char* name, Ref* o1, const char* type1, Ref* o2, const char* type2,
                     const char* text) override;
    int doLuaByIVSS(const char* name, int a, void* p, const char* type, const char* text) override;
    int doLuaBy5IntVSS(const char* name, int a, int b, int c, int d, int e, void* p, const char* type,
                       const char* text) override;
    int doLuaByIOSS(const char* name, int a, Ref* o, const char* type, const char* text) override;
    int doLuaByIOS3Int(const char* name, int a, Ref* o, const char* type, int b, int c, int d) override;
    int doLuaBySOS(const char* name, const char* text, Ref* o, const char* type) override;
    int doLuaBySDD(const char* name, const char* text, double a, double b) override;
    int doLuaByS2Int(const char* name, const char* text, int a, int b) override;
    int executeScriptFile(const char* fileName) override;
    Value getGlobalValue(const std::string& name) override;
    Value getTableValue(const std::string& table, const std::string& key) override;

    static LuaScriptGlobalCalls& shared();
};

} // namespace e2d
