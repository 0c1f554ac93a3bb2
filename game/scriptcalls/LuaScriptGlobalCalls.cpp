/*
 * Hands each typed script call and value read to the same-named method of the Lua stack, with the
 * arguments in the same order, and returns the stack's result untouched. The object keeps no state
 * of its own: every method first goes through one helper that looks up the engine's stack.
 * AppDelegate installs it in LuaObjectBridge only after it has found that the engine exists, and
 * takes it out again in its destructor.
 */
#include "scriptcalls/LuaScriptGlobalCalls.h"

#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

namespace e2d {

namespace {

// The pointer is for the one call that asked for it; storing it would tie later calls to a stack
// that a reload may have replaced.
LuaStack* scriptCallsStack()
{
    return LuaEngine::getInstance()->getLuaStack();
}

} // namespace

int LuaScriptGlobalCalls::doLuaBy3Int(const char* name, int a, int b, int c)
{
    return scriptCallsStack()->doLuaBy3Int(name, a, b, c);
}
int LuaScriptGlobalCalls::doLuaBy3String(const char* name, const char* a, const char* b, const char* c)
{
    return scriptCallsStack()->doLuaBy3String(name, a, b, c);
}
// Each pointer is followed by the type name that belongs to it. Swapping type1 and type2, or a
// type and the text, still compiles, since they are all const char*.
int LuaScriptGlobalCalls::doLuaByVSVSS(const char* name, void* p1, const char* type1, void* p2, const char* type2,
                                       const char* text)
{
    return scriptCallsStack()->doLuaByVSVSS(name, p1, type1, p2, type2, text);
}
int LuaScriptGlobalCalls::doLuaByOSOSS(const char* name, Ref* o1, const char* type1, Ref* o2, const char* type2,
                                       const char* text)
{
    return scriptCallsStack()->doLuaByOSOSS(name, o1, type1, o2, type2, text);
}
int LuaScriptGlobalCalls::doLuaByIVSS(const char* name, int a, void* p, const char* type, const char* text)
{
    return scriptCallsStack()->doLuaByIVSS(name, a, p, type, text);
}
int LuaScriptGlobalCalls::doLuaBy5IntVSS(const char* name, int a, int b, int c, int d, int e, void* p, const char* type,
                                         const char* text)
{
    return scriptCallsStack()->doLuaBy5IntVSS(name, a, b, c, d, e, p, type, text);
}
int LuaScriptGlobalCalls::doLuaByIOSS(const char* name, int a, Ref* o, const char* type, const char* text)
{
    return scriptCallsStack()->doLuaByIOSS(name, a, o, type, text);
}
int LuaScriptGlobalCalls::doLuaByIOS3Int(const char* name, int a, Ref* o, const char* type, int b, int c, int d)
{
    return scriptCallsStack()->doLuaByIOS3Int(name, a, o, type, b, c, d);
}
int LuaScriptGlobalCalls::doLuaBySOS(const char* name, const char* text, Ref* o, const char* type)
{
    return scriptCallsStack()->doLuaBySOS(name, text, o, type);
}
int LuaScriptGlobalCalls::doLuaBySDD(const char* name, const char* text, double a, double b)
{
    return scriptCallsStack()->doLuaBySDD(name, text, a, b);
}
int LuaScriptGlobalCalls::doLuaByS2Int(const char* name, const char* text, int a, int b)
{
    return scriptCallsStack()->doLuaByS2Int(name, text, a, b);
}
int LuaScriptGlobalCalls::executeScriptFile(const char* fileName)
{
    return scriptCallsStack()->executeScriptFile(fileName);
}
Value LuaScriptGlobalCalls::getGlobalValue(const std::string& name)
{
    return scriptCallsStack()->getGlobalValue(name);
}
Value LuaScriptGlobalCalls::getTableValue(const std::string& table, const std::string& key)
{
    return scriptCallsStack()->getTableValue(table, key);
}

// Built at the first call and kept until the process exits, so the address given to
// LuaObjectBridge outlives every AppDelegate that installs it.
LuaScriptGlobalCalls& LuaScriptGlobalCalls::shared()
{
    static LuaScriptGlobalCalls calls;
    return calls;
}

} // namespace e2d
