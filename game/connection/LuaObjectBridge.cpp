/*
 * Keeps one process-wide table of script function names by event id, and forwards typed calls to
 * the installed ScriptGlobalCalls. The two halves are independent: a typed call uses the name it
 * is given and does not check whether a listener is registered, so the reporter has to ask first.
 * The table has no lock of its own.
 */
#include "connection/LuaObjectBridge.h"

#include "base/Log.h"
#include "connection/ScriptGlobalCalls.h"

#include <array>
#include <unordered_set>

namespace e2d {

namespace {

struct LuaObjectBridgeTable {
    std::array<std::string, LuaObjectBridge::kListenerCount> names;
    // Kept apart from names, so unregistering leaves the string alone and a reference from
    // getLuaEventListener stays valid, even if the called script unregisters itself. Registering
    // the id again does change that string.
    std::unordered_set<int> registered;
    // Not owned: the object must stay alive until another pointer or null is set.
    ScriptGlobalCalls* calls = nullptr;
};

LuaObjectBridgeTable& bridgeTable()
{
    // Built on first use, so code running during static initialization can already register.
    static LuaObjectBridgeTable table;
    return table;
}

bool bridgeIdInRange(int id)
{
    // Guards the index into names: 52 is accepted, 53 and -1 are refused.
    return id >= 0 && id < LuaObjectBridge::kListenerCount;
}

} // namespace

void LuaObjectBridge::addLuaEventListener(int id, const std::string& functionName)
{
    if (!bridgeIdInRange(id)) {
        log("LuaObjectBridge: refused listener id %d: outside 0..%d", id, kListenerCount - 1);
        return;
    }
    auto& t = bridgeTable();
    // Registering an id again replaces its name; the set still holds the id once.
    t.names[static_cast<size_t>(id)] = functionName;
    t.registered.insert(id);
}

void LuaObjectBridge::remLuaEventListener(int id)
{
    if (!bridgeIdInRange(id)) {
        return;
    }
    bridgeTable().registered.erase(id);
}

bool LuaObjectBridge::isLuaEventListener(int id)
{
    // Needs no range check, because ids outside the range never enter the set.
    return bridgeTable().registered.count(id) != 0;
}

const std::string& LuaObjectBridge::getLuaEventListener(int id)
{
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return bridgeIdInRange(id) ? bridgeTable().names[static_cast<size_t>(id)] : none;
}

void LuaObjectBridge::setScriptCalls(ScriptGlobalCalls* calls)
{
    bridgeTable().calls = calls;
}

// Expands to a declaration and a return, so it has to be the whole body of a function returning
// int. The argument is pasted after c->, which makes it a call on the script side and not a
// recursive one. The local takes the name c, so parameters of the functions below must not use it;
// hence c3.
#define E2D_BRIDGE_FORWARD(call)                                                                                       \
    ScriptGlobalCalls* c = bridgeTable().calls;                                                                        \
    return c != nullptr ? c->call : 0

int LuaObjectBridge::doLuaBy3Int(const char* name, int a, int b, int c3)
{
    E2D_BRIDGE_FORWARD(doLuaBy3Int(name, a, b, c3));
}
int LuaObjectBridge::doLuaBy3String(const char* name, const char* a, const char* b, const char* c3)
{
    E2D_BRIDGE_FORWARD(doLuaBy3String(name, a, b, c3));
}
int LuaObjectBridge::doLuaByVSVSS(const char* name, void* p1, const char* type1, void* p2, const char* type2,
                                  const char* text)
{
    E2D_BRIDGE_FORWARD(doLuaByVSVSS(name, p1, type1, p2, type2, text));
}
// The object pointers are passed on as they are; no reference is taken here.
int LuaObjectBridge::doLuaByOSOSS(const char* name, Ref* o1, const char* type1, Ref* o2, const char* type2,
                                  const char* text)
{
    E2D_BRIDGE_FORWARD(doLuaByOSOSS(name, o1, type1, o2, type2, text));
}
int LuaObjectBridge::doLuaByIVSS(const char* name, int a, void* p, const char* type, const char* text)
{
    E2D_BRIDGE_FORWARD(doLuaByIVSS(name, a, p, type, text));
}
int LuaObjectBridge::doLuaBy5IntVSS(const char* name, int a, int b, int c3, int d, int e, void* p, const char* type,
                                    const char* text)
{
    E2D_BRIDGE_FORWARD(doLuaBy5IntVSS(name, a, b, c3, d, e, p, type, text));
}
int LuaObjectBridge::doLuaByIOSS(const char* name, int a, Ref* o, const char* type, const char* text)
{
    E2D_BRIDGE_FORWARD(doLuaByIOSS(name, a, o, type, text));
}
int LuaObjectBridge::doLuaByIOS3Int(const char* name, int a, Ref* o, const char* type, int b, int c3, int d)
{
    E2D_BRIDGE_FORWARD(doLuaByIOS3Int(name, a, o, type, b, c3, d));
}
int LuaObjectBridge::doLuaBySOS(const char* name, const char* text, Ref* o, const char* type)
{
    E2D_BRIDGE_FORWARD(doLuaBySOS(name, text, o, type));
}
int LuaObjectBridge::doLuaBySDD(const char* name, const char* text, double a, double b)
{
    E2D_BRIDGE_FORWARD(doLuaBySDD(name, text, a, b));
}
int LuaObjectBridge::doLuaByS2Int(const char* name, const char* text, int a, int b)
{
    E2D_BRIDGE_FORWARD(doLuaByS2Int(name, text, a, b));
}
// A result of 0 may also mean that no script side is set and the file was not run.
int LuaObjectBridge::executeScriptFile(const char* fileName)
{
    E2D_BRIDGE_FORWARD(executeScriptFile(fileName));
}

#undef E2D_BRIDGE_FORWARD

Value LuaObjectBridge::getGlobalValue(const std::string& name)
{
    ScriptGlobalCalls* c = bridgeTable().calls;
    // The forwarding macro would yield 0, so the null check is written out to return a default
    // Value.
    return c != nullptr ? c->getGlobalValue(name) : Value();
}

Value LuaObjectBridge::getTableValue(const std::string& table, const std::string& key)
{
    ScriptGlobalCalls* c = bridgeTable().calls;
    return c != nullptr ? c->getTableValue(table, key) : Value();
}

} // namespace e2d
