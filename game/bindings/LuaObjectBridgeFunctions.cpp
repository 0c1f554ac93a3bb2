/*
 * Carries script calls over to the static functions of LuaObjectBridge: event listeners, named Lua
 * calls with various argument lists, value lookups and script files. A wrapper checks the argument
 * count against a range, reads the arguments in order into locals, and goes on to the bridge only
 * if the conversions succeeded. Optional trailing arguments become 0, an empty string or null when
 * left out. The wrappers share no state of their own; what they have in common is the small call
 * helper below.
 */
#include "base/Ref.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/LuaObjectBridge.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// Every function of the bridge is static: argument 1 is the class table.
struct BridgeCall : GameCall {
    BridgeCall(lua_State* L, const char* method) : GameCall(L, "LuaObjectBridge", method) {}
    // Both ends are inclusive and the class table is not counted: counts(2, 4) accepts a name, one
    // value and up to two more.
    bool counts(int low, int high) const { return argc() >= low && argc() <= high; }
    // The optional trailing arguments: read when given, else the default.
    int32_t optInt(int position, int32_t fallback) { return argc() >= position ? readInt() : fallback; }
    // The position only tells whether the argument was given; the read itself takes the next
    // unread one. A call such as optString(4) is therefore right only after the three earlier
    // arguments have been read.
    std::string optString(int position) { return argc() >= position ? readString() : std::string(); }
    Ref* optObject(int position) { return argc() >= position ? readObject<Ref>("cc.Ref") : nullptr; }
};

} // namespace

// Hands over both an id and a name, while remLuaEventListener and isLuaEventListener get by with
// the id alone.
int lua_e2d_tervault_LuaObjectBridge_addLuaEventListener(lua_State* L)
{
    BridgeCall call(L, "addLuaEventListener");
    if (!call.counts(2, 2)) {
        return call.wrongCountStatic(2);
    }
    const int32_t id = call.readInt();
    const std::string name = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    LuaObjectBridge::addLuaEventListener(id, name);
    return call.none();
}

int lua_e2d_tervault_LuaObjectBridge_remLuaEventListener(lua_State* L)
{
    BridgeCall call(L, "remLuaEventListener");
    if (!call.counts(1, 1)) {
        return call.wrongCountStatic(1);
    }
    const int32_t id = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    LuaObjectBridge::remLuaEventListener(id);
    return call.none();
}

int lua_e2d_tervault_LuaObjectBridge_isLuaEventListener(lua_State* L)
{
    BridgeCall call(L, "isLuaEventListener");
    if (!call.counts(1, 1)) {
        return call.wrongCountStatic(1);
    }
    const int32_t id = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::isLuaEventListener(id));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaBy3Int(lua_State* L)
{
    BridgeCall call(L, "doLuaBy3Int");
    if (!call.counts(2, 4)) {
        return call.wrongCountStatic(2);
    }
    // The reads stay in separate statements because each takes the next argument, while C++ does
    // not promise left-to-right evaluation of the arguments within one function call.
    const std::string name = call.readString();
    const int32_t a = call.readInt();
    // With (name, 7, 8) argc() is 3, so b becomes 8 and c falls back to 0.
    const int32_t b = call.optInt(3, 0);
    const int32_t c = call.optInt(4, 0);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaBy3Int(name.c_str(), a, b, c));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaBy3String(lua_State* L)
{
    BridgeCall call(L, "doLuaBy3String");
    if (!call.counts(2, 4)) {
        return call.wrongCountStatic(2);
    }
    const std::string name = call.readString();
    const std::string first = call.readString();
    const std::string second = call.optString(3);
    const std::string third = call.optString(4);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    // The c_str() pointers are good only until this function returns and its strings are
    // destroyed; the bridge has to copy whatever it wants to keep.
    return call.result(LuaObjectBridge::doLuaBy3String(name.c_str(), first.c_str(), second.c_str(), third.c_str()));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaByS2Int(lua_State* L)
{
    BridgeCall call(L, "doLuaByS2Int");
    if (!call.counts(4, 4)) {
        return call.wrongCountStatic(4);
    }
    const std::string name = call.readString();
    const std::string text = call.readString();
    const int32_t a = call.readInt();
    const int32_t b = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaByS2Int(name.c_str(), text.c_str(), a, b));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaBySDD(lua_State* L)
{
    BridgeCall call(L, "doLuaBySDD");
    if (!call.counts(4, 4)) {
        return call.wrongCountStatic(4);
    }
    const std::string name = call.readString();
    const std::string text = call.readString();
    const double x = call.readNumber();
    const double y = call.readNumber();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaBySDD(name.c_str(), text.c_str(), x, y));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaBySOS(lua_State* L)
{
    BridgeCall call(L, "doLuaBySOS");
    if (!call.counts(2, 4)) {
        return call.wrongCountStatic(2);
    }
    const std::string name = call.readString();
    const std::string text = call.readString();
    // Arguments are matched by position, so a type can't be given without an object before it.
    // With (name, text) alone the bridge gets null and an empty type.
    Ref* object = call.optObject(3);
    const std::string type = call.optString(4);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaBySOS(name.c_str(), text.c_str(), object, type.c_str()));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaByIOSS(lua_State* L)
{
    BridgeCall call(L, "doLuaByIOSS");
    if (!call.counts(2, 5)) {
        return call.wrongCountStatic(2);
    }
    const std::string name = call.readString();
    const int32_t i = call.readInt();
    // Object, type and text may each be left out, but only from the end: (name, i, object, type)
    // leaves just the text empty.
    Ref* object = call.optObject(3);
    const std::string type = call.optString(4);
    const std::string text = call.optString(5);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaByIOSS(name.c_str(), i, object, type.c_str(), text.c_str()));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaByIOS3Int(lua_State* L)
{
    BridgeCall call(L, "doLuaByIOS3Int");
    if (!call.counts(4, 7)) {
        return call.wrongCountStatic(4);
    }
    const std::string name = call.readString();
    const int32_t i = call.readInt();
    // Here the object and its type are required, so they are read unconditionally; the optional
    // part starts at position 5. The object is passed on as a plain pointer and is not retained
    // here.
    Ref* object = call.readObject<Ref>("cc.Ref");
    const std::string type = call.readString();
    const int32_t a = call.optInt(5, 0);
    const int32_t b = call.optInt(6, 0);
    const int32_t c = call.optInt(7, 0);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaByIOS3Int(name.c_str(), i, object, type.c_str(), a, b, c));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaByOSOSS(lua_State* L)
{
    BridgeCall call(L, "doLuaByOSOSS");
    if (!call.counts(3, 6)) {
        return call.wrongCountStatic(3);
    }
    const std::string name = call.readString();
    // The first object and its type are required, the second pair and the text optional. With
    // three arguments the bridge gets null for the second object and empty strings for its type
    // and the text.
    Ref* first = call.readObject<Ref>("cc.Ref");
    const std::string firstType = call.readString();
    Ref* second = call.optObject(4);
    const std::string secondType = call.optString(5);
    const std::string text = call.optString(6);
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaByOSOSS(name.c_str(), first, firstType.c_str(), second, secondType.c_str(),
                                                     text.c_str()));
}

// The forms with a plain object (V) cannot be called from scripts: there is
// no conversion of an untyped pointer, so they convert the rest and refuse.
int lua_e2d_tervault_LuaObjectBridge_doLuaByIVSS(lua_State* L)
{
    BridgeCall call(L, "doLuaByIVSS");
    if (!call.counts(2, 5)) {
        return call.wrongCountStatic(2);
    }
    const std::string name = call.readString();
    const int32_t i = call.readInt();
    // With exactly two arguments there is no untyped object to convert, so the call goes through
    // with null and empty strings. From the third argument on, refuseUntyped() makes the call fail
    // at ok().
    if (call.argc() >= 3) {
        call.refuseUntyped();
        // The texts are converted for their checks only; the results are dropped, as the call is
        // already refused.
        call.optString(4);
        call.optString(5);
    }
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaByIVSS(name.c_str(), i, nullptr, "", ""));
}

int lua_e2d_tervault_LuaObjectBridge_doLuaBy5IntVSS(lua_State* L)
{
    BridgeCall call(L, "doLuaBy5IntVSS");
    if (!call.counts(6, 9)) {
        return call.wrongCountStatic(6);
    }
    const std::string name = call.readString();
    int32_t values[5];
    // Fills values from arguments 2 to 6, so the loop has to run in argument order.
    for (int32_t& v : values) {
        v = call.readInt();
    }
    // Position 7 is the object: six arguments go through, seven to nine are refused.
    if (call.argc() >= 7) {
        call.refuseUntyped();
        call.optString(8);
        call.optString(9);
    }
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::doLuaBy5IntVSS(name.c_str(), values[0], values[1], values[2], values[3],
                                                       values[4], nullptr, "", ""));
}

// The object is the second of three required arguments, so no accepted count avoids it. Whatever
// passes the count check ends in invalidArguments(), and the bridge is not called.
int lua_e2d_tervault_LuaObjectBridge_doLuaByVSVSS(lua_State* L)
{
    BridgeCall call(L, "doLuaByVSVSS");
    if (!call.counts(3, 6)) {
        return call.wrongCountStatic(3);
    }
    call.readString();
    call.refuseUntyped();
    call.readString();
    if (call.argc() >= 4) {
        call.refuseUntyped();
    }
    call.optString(5);
    call.optString(6);
    return call.invalidArguments();
}

// Unlike the doLuaBy forms, the two lookups hand the bridge std::string objects rather than
// character pointers.
int lua_e2d_tervault_LuaObjectBridge_getGlobalValue(lua_State* L)
{
    BridgeCall call(L, "getGlobalValue");
    if (!call.counts(1, 1)) {
        return call.wrongCountStatic(1);
    }
    const std::string name = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::getGlobalValue(name));
}

int lua_e2d_tervault_LuaObjectBridge_getTableValue(lua_State* L)
{
    BridgeCall call(L, "getTableValue");
    if (!call.counts(2, 2)) {
        return call.wrongCountStatic(2);
    }
    const std::string table = call.readString();
    const std::string key = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::getTableValue(table, key));
}

int lua_e2d_tervault_LuaObjectBridge_executeScriptFile(lua_State* L)
{
    BridgeCall call(L, "executeScriptFile");
    if (!call.counts(1, 1)) {
        return call.wrongCountStatic(1);
    }
    const std::string file = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(LuaObjectBridge::executeScriptFile(file.c_str()));
}

} // namespace e2d
