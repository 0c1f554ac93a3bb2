/*
 * Carries a script's call across to a registered platform method and brings the answer back as
 * script values. callObjcStaticMethod checks the arguments and finds the method, bridgeArguments
 * turns the script table into a ValueMap, and bridgePushResult converts the returned Value by the
 * method's return code. For the object code the conversion recurses through dictionaries, while
 * arrays are turned into text by describe. registerBridge must run before scripts can reach the
 * global, and it also records the state that LuaBridge works with.
 */
#include "scripting/lua-bindings/runtime/LuaObjcBridge.h"

#include "base/Log.h"
#include "base/Value.h"
#include "platform/PlatformClassRegistry.h"
#include "scripting/lua-bindings/runtime/LuaBridge.h"

#include <cstdio>
#include <exception>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d {

namespace {

// Nested dictionaries deeper than this are cut off: the platform side
// builds them, but a cycle-free limit keeps the script stack bounded.
constexpr int kMaxResultDepth = 32;

std::string bridgeNumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Appends to out and recurses with indent + 1 for nested values. Items are padded by four spaces
// per level and the closing bracket by one level less: at indent 0 an array of 1 and 2 becomes
// "(", "    1,", "    2" and ")" on four lines. Strings go in unquoted, so the text 1 and the
// number 1 look alike.
void bridgeDescribe(const Value& value, int indent, std::string& out)
{
    const std::string pad(static_cast<std::size_t>(indent + 1) * 4, ' ');
    const std::string closePad(static_cast<std::size_t>(indent) * 4, ' ');
    switch (value.getType()) {
    case Value::Type::NONE:
        out += "<null>";
        break;
    case Value::Type::BOOLEAN:
        out += value.asBool() ? "1" : "0";
        break;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        out += std::to_string(value.asInt());
        break;
    case Value::Type::UNSIGNED:
        out += std::to_string(value.asUnsignedInt());
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        out += bridgeNumberText(value.asDouble());
        break;
    case Value::Type::STRING:
        out += value.asString();
        break;
    case Value::Type::VECTOR: {
        const ValueVector& items = value.asValueVector();
        out += "(";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            out += pad;
            bridgeDescribe(items[i], indent + 1, out);
        }
        // The line break before the bracket is left out for an empty array, which therefore reads
        // "()".
        out += items.empty() ? ")" : "\n" + closePad + ")";
        break;
    }
    case Value::Type::MAP:
    case Value::Type::INT_KEY_MAP: {
        out += "{";
        // Shared by both map kinds so that their text has one form; integer keys are turned into
        // decimal text first. Unlike array items, each entry ends with a semicolon, the last one
        // included.
        auto entry = [&](const std::string& key, const Value& item) {
            out += "\n" + pad + key + " = ";
            bridgeDescribe(item, indent + 1, out);
            out += ";";
        };
        if (value.getType() == Value::Type::MAP) {
            for (const auto& item : value.asValueMap())
                entry(item.first, item.second);
        } else {
            for (const auto& item : value.asIntKeyMap())
                entry(std::to_string(item.first), item.second);
        }
        const bool empty =
            value.getType() == Value::Type::MAP ? value.asValueMap().empty() : value.asIntKeyMap().empty();
        out += empty ? "}" : "\n" + closePad + "}";
        break;
    }
    }
}

// The object rules: nil, numbers by their kind, text, dictionaries as
// tables; anything else as its description text.
void bridgePushObject(lua_State* L, const Value& value, int depth)
{
    switch (value.getType()) {
    case Value::Type::NONE:
        lua_pushnil(L);
        break;
    case Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        break;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        lua_pushinteger(L, value.asInt());
        break;
    case Value::Type::UNSIGNED:
        // Pushed as a number because lua_Integer can be as narrow as 32 bits, where values above
        // 2147483647 would turn negative.
        lua_pushnumber(L, static_cast<lua_Number>(value.asUnsignedInt()));
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        lua_pushnumber(L, value.asDouble());
        break;
    case Value::Type::STRING: {
        const std::string text = value.asString();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case Value::Type::MAP:
    case Value::Type::INT_KEY_MAP:
        // The outermost dictionary has depth 0, so at most 32 tables are nested. The nil pushed
        // here still fills the caller's value slot, and storing nil in a table leaves that key
        // absent.
        if (depth >= kMaxResultDepth) {
            lua_pushnil(L);
            break;
        }
        lua_newtable(L);
        if (value.getType() == Value::Type::MAP) {
            for (const auto& item : value.asValueMap()) {
                lua_pushlstring(L, item.first.data(), item.first.size());
                bridgePushObject(L, item.second, depth + 1);
                // Takes the key and value off again, leaving the table on top for the next entry.
                // An entry whose value is null is likewise missing from the table.
                lua_rawset(L, -3);
            }
        } else {
            for (const auto& item : value.asIntKeyMap()) {
                // Integer keys become string keys: the entry for 5 is read in the script as
                // t["5"], not t[5].
                lua_pushstring(L, std::to_string(item.first).c_str());
                bridgePushObject(L, item.second, depth + 1);
                lua_rawset(L, -3);
            }
        }
        break;
    case Value::Type::VECTOR: {
        const std::string text = LuaObjcBridge::describe(value);
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    }
}

// Pushes exactly one value on every path, because the caller has already pushed true and reports
// two results. The method's declared code decides the conversion; the value's own type matters
// just for "@".
void bridgePushResult(lua_State* L, const std::string& returnType, const Value& result)
{
    if (returnType.empty()) {
        lua_pushnil(L);
    } else if (returnType == "@") {
        bridgePushObject(L, result, 0);
    } else if (returnType == "B") {
        lua_pushboolean(L, result.asBool());
    } else if (returnType == "i") {
        lua_pushinteger(L, result.asInt());
    } else if (returnType == "f") {
        lua_pushnumber(L, result.asDouble());
    } else {
        log("not support return type = %s", returnType.c_str());
        lua_pushnil(L);
    }
}

// The returned count makes Lua take the two topmost values, so call arguments still lying below
// them need no clearing.
int bridgeFail(lua_State* L, int code)
{
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

// The script table at index 3 as a dictionary; entries of other kinds and
// keys that are neither strings nor numbers are left out.
ValueMap bridgeArguments(lua_State* L)
{
    ValueMap arguments;
    // The nil starts the traversal. Each round then has the key at -2 and its value at -1.
    lua_pushnil(L);
    while (lua_next(L, 3) != 0) {
        // A number key converted in place would confuse lua_next: convert a copy.
        lua_pushvalue(L, -2);
        // Number keys turn into text, so key 1 arrives as "1". If the table also holds the string
        // key "1", the entry visited later replaces the earlier one.
        const char* keyText = lua_tostring(L, -1);
        const std::string key = keyText ? keyText : "";
        lua_pop(L, 1);
        if (keyText) {
            switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN:
                arguments[key] = Value(lua_toboolean(L, -1) != 0);
                break;
            case LUA_TNUMBER:
                // Doubles, so ids and amounts above 2^24 arrive exactly.
                arguments[key] = Value(static_cast<double>(lua_tonumber(L, -1)));
                break;
            case LUA_TSTRING: {
                std::size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                // Built with the explicit length, so zero bytes inside the string are kept.
                arguments[key] = Value(std::string(text, length));
                break;
            }
            case LUA_TFUNCTION:
                // The dictionary carries the id under which LuaBridge holds the function, since a
                // Value is given a number here and not a script reference.
                arguments[key] = Value(LuaBridge::retainLuaFunction(L, -1, nullptr));
                break;
            default:
                break;
            }
        }
        // Drops the value but leaves the original key, which lua_next needs to find the following
        // entry.
        lua_pop(L, 1);
    }
    return arguments;
}

} // namespace

void LuaObjcBridge::registerBridge(lua_State* L)
{
    LuaBridge::setState(L);
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, callObjcStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "LuaObjcBridge");
}

// Has to run before the state is closed, as LuaStack's destructor does. The comparison keeps a
// closing state from clearing the record of another state registered after it.
void LuaObjcBridge::unregisterBridge(lua_State* L)
{
    if (LuaBridge::getState() == L)
        LuaBridge::setState(nullptr);
}

std::string LuaObjcBridge::describe(const Value& value)
{
    std::string out;
    bridgeDescribe(value, 0, out);
    return out;
}

int LuaObjcBridge::callObjcStaticMethod(lua_State* L)
{
    // All three arguments must be given, so a call without arguments passes nil or another
    // non-table explicitly. Checking the exact type refuses numbers, which Lua would otherwise
    // convert to strings.
    if (lua_gettop(L) != 3 || lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING)
        return bridgeFail(L, INVALID_PARAMETERS);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    const std::string className(text, length);
    const bool withArguments = lua_istable(L, 3);

    PlatformClassRegistry* registry = PlatformClassRegistry::getInstance();
    if (!registry->hasClass(className))
        return bridgeFail(L, CLASS_NOT_FOUND);
    text = lua_tolstring(L, 2, &length);
    std::string selector(text, length);
    // With a table, "login" is looked up as "login:", so the two forms are separate methods and
    // one is not tried in place of the other.
    if (withArguments)
        selector += ':';
    if (!PlatformClassRegistry::isValidSelector(selector))
        return bridgeFail(L, NO_SELECTOR);
    const PlatformClassRegistry::MethodEntry* found = registry->findMethod(className, selector);
    if (!found)
        return bridgeFail(L, METHOD_NOT_FOUND);
    // A copy: the method may change the registry while it runs.
    const PlatformClassRegistry::MethodEntry method = *found;

    ValueMap arguments;
    if (withArguments)
        arguments = bridgeArguments(L);
    Value result;
    try {
        // A null pointer tells the method that no table was given; an empty table arrives as an
        // empty dictionary instead. Nothing has been pushed for the result yet, so a failure here
        // can still answer with its own pair.
        result = method.call(withArguments ? &arguments : nullptr);
    } catch (const std::exception& e) {
        // Only standard exceptions: script errors unwind through here as
        // foreign exceptions and must keep going to their protected call.
        log("EXCEPTION THROW: %s", e.what());
        return bridgeFail(L, EXCEPTION);
    }
    // The success flag goes first because Lua returns values in the order they were pushed.
    lua_pushboolean(L, 1);
    bridgePushResult(L, method.returnType, result);
    return 2;
}

} // namespace e2d
