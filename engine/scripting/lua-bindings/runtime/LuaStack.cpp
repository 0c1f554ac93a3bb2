#include "scripting/lua-bindings/runtime/LuaStack.h"

#include "base/Log.h"
#include "base/legacy/__Array.h"
#include "base/legacy/__Bool.h"
#include "base/legacy/__Double.h"
#include "base/legacy/__String.h"
#include "scripting/lua-bindings/conversions/LuaValue.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/LuaCoreTypes.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaObjcBridge.h"
#include "scripting/lua-bindings/runtime/LuaStackSupport.h"
#include "scripting/lua-bindings/runtime/ScriptErrorLog.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

// package.loadlib would load any shared library into the client; scripts
// get what Lua answers where dynamic libraries are not supported.
int luaStackRefuseLoadlib(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, "");
    log("LuaStack: package.loadlib refused '%s': no native library is loaded by scripts", path);
    lua_pushnil(L);
    lua_pushfstring(L, "package.loadlib refused '%s': no native library is loaded by scripts", path);
    lua_pushliteral(L, "absent");
    return 3;
}

// require reaches the modules built into the virtual machine
// (package.preload, package.loaded) and the game's own files through the
// engine's loader; the stock searchers of the working folder and the
// system's Lua folders, and the native-library ones, are taken out, so the
// same game loads the same modules wherever it is started and no shared
// library is ever loaded by a require.
void confineModuleLoading(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = count; i >= 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 1);
    // The engine's loader reads package.path as places in the game's files
    // (relative to its search paths); cpath leads nowhere.
    lua_pushliteral(L, "./?.lua");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pushcfunction(L, luaStackRefuseLoadlib);
    lua_setfield(L, -2, "loadlib");
    lua_pop(L, 1);
}

// Renders the arguments of print/release_print joined by tabs.
std::string luaStackRenderPrintArguments(lua_State* L)
{
    std::string text;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            text += '\t';
        }
        switch (lua_type(L, i)) {
        case LUA_TTABLE:
            text += "table";
            break;
        case LUA_TNIL:
            text += "nil";
            break;
        case LUA_TBOOLEAN:
            text += lua_toboolean(L, i) ? "true" : "false";
            break;
        case LUA_TFUNCTION:
            text += "function";
            break;
        case LUA_TLIGHTUSERDATA:
            text += "lightuserdata";
            break;
        case LUA_TTHREAD:
            text += "thread";
            break;
        default: {
            size_t length = 0;
            // Converts a number in a copy so the argument itself stays as it was.
            lua_pushvalue(L, i);
            const char* s = lua_tolstring(L, -1, &length);
            if (s) {
                text.append(s, length);
            } else {
                text += lua_typename(L, lua_type(L, i));
            }
            lua_pop(L, 1);
            break;
        }
        }
    }
    return text;
}

int luaStackPrint(lua_State* L)
{
    luaStackRenderPrintArguments(L);
    return 0;
}

int luaStackReleasePrint(lua_State* L)
{
    log("[LUA-print] %s", luaStackRenderPrintArguments(L).c_str());
    return 0;
}

} // namespace

double luaResultToNumber(lua_State* L, int index)
{
    // Numbers (and numeric strings) in one call on the common path; 0 from
    // the conversion also covers everything that is not a number.
    const lua_Number number = lua_tonumber(L, index);
    if (number != 0) {
        return number;
    }
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index) ? 1.0 : 0.0;
}

std::string luaValueShown(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return "nothing";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
        // The engine's own number format, on a copy so that the value at
        // index keeps its type.
        lua_pushvalue(L, index);
        const char* text = lua_tostring(L, -1);
        std::string shown = text ? text : "a number";
        lua_pop(L, 1);
        return shown;
    }
    case LUA_TSTRING: {
        constexpr std::size_t kShownBytes = 64;
        std::size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        std::string shown = "\"";
        for (std::size_t i = 0; i < length && i < kShownBytes; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
                shown += static_cast<char>(byte);
            } else {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                shown += escaped;
            }
        }
        shown += "\"";
        if (length > kShownBytes)
            shown += "... (" + std::to_string(length) + " bytes)";
        return "the string " + shown;
    }
    default:
        return std::string("a ") + lua_typename(L, lua_type(L, index));
    }
}

int luaResultToInt(lua_State* L, int index)
{
    return truncateLuaNumberToInt(luaResultToNumber(L, index));
}

int truncateLuaNumberToInt(double value)
{
    // Out of the 64-bit range, infinities and NaN (which fails both tests)
    // give 0; the conversion itself truncates toward zero.
    if (!(value > -9.2233720368547758e18 && value < 9.2233720368547758e18)) {
        return 0;
    }
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

LuaStack::Frame::Frame(LuaStack& stack, int consumed)
    : _stack(stack), _savedBase(stack._cleanBase), _savedDepth(stack._cleanDepth)
{
    int base = lua_gettop(stack._state) - consumed;
    stack._cleanBase = base < 0 ? 0 : base;
    stack._cleanDepth = stack._callDepth;
}

LuaStack::Frame::~Frame()
{
    _stack._cleanBase = _savedBase;
    _stack._cleanDepth = _savedDepth;
}

LuaStack* LuaStack::create()
{
    LuaStack* stack = new (std::nothrow) LuaStack();
    if (!stack) {
        return nullptr;
    }
    if (!stack->init()) {
        delete stack;
        return nullptr;
    }
    stack->autorelease();
    return stack;
}

LuaStack::LuaStack() : _errorLog(std::make_unique<ScriptErrorLog>()) {}

LuaStack::~LuaStack()
{
    if (_state) {
        LuaObjcBridge::unregisterBridge(_state);
        lua_close(_state);
        _state = nullptr;
    }
}

bool LuaStack::init()
{
    _state = luaL_newstate();
    if (!_state) {
        log("LuaStack: cannot create the script state");
        return false;
    }
    lua_State* L = _state;
    luaL_openlibs(L);
    confineModuleLoading(L);
    toluafixOpen(L);

    // One permanent error handler for every native-to-script call: it hands
    // the error to the scripts' "__G__TRACKBACK__" when that is a function
    // at the time of the error (a tail call, so the scripts' traceback does
    // not see it); otherwise it returns the message unchanged and leaves the
    // traceback of where it was raised for the log. Looking the global up
    // only when an error happens keeps it off the call path.
    luaL_loadstring(L, "local rawget, type, G, traceback = rawget, type, _G, debug.traceback "
                       "local where = {} "
                       "return function(message) "
                       "local handler = rawget(G, '__G__TRACKBACK__') "
                       "if type(handler) == 'function' then return handler(message) end "
                       "where[1] = traceback('', 2) "
                       "return message end, where");
    lua_call(L, 0, 2);
    _errorWhereRef = luaL_ref(L, LUA_REGISTRYINDEX);
    _errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, luaStackPrint);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, luaStackReleasePrint);
    lua_setglobal(L, "release_print");

    LuaTypeMaps::byRuntimeType().clear();
    toluaOpenWithAdditions(L);
    // Every class name scripts may see, then the generated modules with the
    // hand-written steps between them (they fill in what is registered).
    LuaCoreTypes::registerAll(L);
    registerEngineBindings(L);
    LuaObjcBridge::registerBridge(L);
    registerScriptHandlerMgrBinding(L);
    LuaClassIndex::install(L);

    // The module loader finds its stack (and its cipher key) here.
    lua_pushlightuserdata(L, const_cast<char*>(kLuaStackRegistryKey));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    addLuaLoader(loadScriptModule);
    lua_settop(L, 0);
    return true;
}

void LuaStack::addSearchPath(const char* directory)
{
    lua_State* L = _state;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* current = lua_tostring(L, -1);
    std::string path = std::string(current ? current : "") + ";" + (directory ? directory : "") + "/?.lua";
    lua_pushstring(L, path.c_str());
    lua_setfield(L, -3, "path");
    lua_pop(L, 2);
}

void LuaStack::addLuaLoader(Loader loader)
{
    if (!loader) {
        return;
    }
    lua_State* L = _state;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = count; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, loader);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, "loaders");
    lua_pop(L, 1);
}

int LuaStack::reload(const char* moduleName)
{
    if (!moduleName || !*moduleName) {
        log("LuaStack: reload refused: empty module name");
        return 1;
    }
    lua_State* L = _state;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_getfield(L, -1, moduleName);
    if (!lua_isnil(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -3, moduleName);
    }
    lua_pop(L, 3);
    // require is called directly rather than through generated code, so a
    // quote in the name cannot turn into script text. Like a chunk that only
    // requires, the result is 0.
    lua_getglobal(L, "require");
    lua_pushstring(L, moduleName);
    executeFunction(1);
    return 0;
}

void LuaStack::removeScriptObjectByObject(Ref* object)
{
    if (object) {
        removeScriptObjectById(_state, object->getScriptId());
    }
}

void LuaStack::removeScriptHandler(int handler)
{
    removeScriptFunctionById(_state, handler);
}

int LuaStack::reallocateScriptHandler(int handler)
{
    if (!pushFunctionByHandler(handler)) {
        return -1;
    }
    return refScriptFunction(_state, lua_gettop(_state));
}

int LuaStack::executeString(const char* code)
{
    if (!code) {
        return 0;
    }
    luaL_loadstring(_state, code);
    return executeFunction(0);
}

int LuaStack::executeGlobalFunction(const char* functionName)
{
    lua_getglobal(_state, functionName ? functionName : "");
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

void LuaStack::clean()
{
    // Stack indices are relative to the running C function: a base taken at
    // another call depth belongs to another frame.
    if (_callDepth != _cleanDepth) {
        return;
    }
    if (lua_gettop(_state) > _cleanBase) {
        lua_settop(_state, _cleanBase);
    }
}

void LuaStack::pushInt(int value)
{
    lua_pushinteger(_state, value);
}

void LuaStack::pushFloat(float value)
{
    lua_pushnumber(_state, value);
}

void LuaStack::pushLong(std::int64_t value)
{
    lua_pushnumber(_state, static_cast<lua_Number>(value));
}

void LuaStack::pushBoolean(bool value)
{
    lua_pushboolean(_state, value);
}

void LuaStack::pushString(const char* text)
{
    lua_pushstring(_state, text ? text : "");
}

void LuaStack::pushString(const char* text, int length)
{
    lua_pushlstring(_state, text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
}

void LuaStack::pushNil()
{
    lua_pushnil(_state);
}

void LuaStack::pushObject(Ref* object, const char* typeName)
{
    pushLuaObject(_state, typeName, object);
}

void LuaStack::pushLuaValue(const LuaValue& value)
{
    switch (value.getType()) {
    case LuaValueType::Integer:
        pushInt(value.intValue());
        break;
    case LuaValueType::Float:
        pushFloat(value.floatValue());
        break;
    case LuaValueType::Boolean:
        pushBoolean(value.booleanValue());
        break;
    case LuaValueType::String:
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case LuaValueType::Dict:
        pushLuaValueDict(value.dictValue());
        break;
    case LuaValueType::Array:
        pushLuaValueArray(value.arrayValue());
        break;
    case LuaValueType::Object:
        pushObject(value.ccobjectValue(), value.getObjectTypename().c_str());
        break;
    }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict)
{
    lua_newtable(_state);
    for (const auto& entry : dict) {
        lua_pushlstring(_state, entry.first.data(), entry.first.size());
        pushLuaValue(entry.second);
        lua_rawset(_state, -3);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array)
{
    lua_newtable(_state);
    int index = 1;
    for (const LuaValue& value : array) {
        pushLuaValue(value);
        lua_rawseti(_state, -2, index++);
    }
}

bool LuaStack::pushFunctionByHandler(int handler)
{
    getScriptFunctionById(_state, handler);
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return false;
    }
    return true;
}

int LuaStack::insertTraceback(int functionIndex)
{
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _errorHandlerRef);
    lua_insert(_state, functionIndex - 1);
    return functionIndex - 1;
}

int LuaStack::countedCall(int numArgs, int numResults, int handlerIndex)
{
    lua_State* L = _state;
    // What was called, for the log to tell one failing function from another.
    const void* function = lua_topointer(L, -(numArgs + 1));
    ++_callDepth;
    const int status = lua_pcall(L, numArgs, numResults, handlerIndex);
    --_callDepth;
    if (status == 0) {
        return 0;
    }
    std::string traceback;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _errorWhereRef);
    lua_rawgeti(L, -1, 1);
    std::size_t length = 0;
    if (const char* text = lua_tolstring(L, -1, &length)) {
        // The traceback of an empty message starts with the newline after it.
        traceback.assign(text, length);
        if (!traceback.empty() && traceback[0] == '\n') {
            traceback.erase(0, 1);
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 1);
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
    _errorLog->report(function,
                      status == LUA_ERRERR ? ScriptErrorLog::Kind::HandlerFailed : ScriptErrorLog::Kind::Raised,
                      message, message ? length : 0, traceback);
    return status;
}

std::uint64_t LuaStack::getScriptErrorCount() const
{
    return _errorLog->errors() + _unloadedScripts;
}

int LuaStack::executeFunction(int numArgs)
{
    lua_State* L = _state;
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(L, functionIndex)) {
        lua_pop(L, numArgs + 1);
        return 0;
    }
    return callWithHandlerBelow(numArgs, insertTraceback(functionIndex));
}

int LuaStack::callWithHandlerBelow(int numArgs, int handlerIndex, bool* raised, double* wholeResult,
                                   std::string* shownResult)
{
    lua_State* L = _state;
    const bool failed = countedCall(numArgs, 1, handlerIndex) != 0;
    if (raised) {
        *raised = failed;
    }
    if (failed) {
        if (wholeResult) {
            *wholeResult = 0.0;
        }
        if (shownResult) {
            *shownResult = "nothing";
        }
        lua_pop(L, 2);
        return 0;
    }
    const double whole = luaResultToNumber(L, -1);
    if (wholeResult) {
        *wholeResult = whole;
    }
    if (shownResult) {
        *shownResult = luaValueShown(L, -1);
    }
    lua_pop(L, 2);
    return truncateLuaNumberToInt(whole);
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs)
{
    Frame frame(*this, numArgs);
    int result = 0;
    if (pushFunctionByHandler(handler)) {
        if (numArgs > 0) {
            lua_insert(_state, -(numArgs + 1));
        }
        result = executeFunction(numArgs);
    }
    clean();
    return result;
}

bool LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray)
{
    lua_State* L = _state;
    const int top = lua_gettop(L);
    if (!pushFunctionByHandler(handler)) {
        lua_settop(L, top);
        return true;
    }
    if (numArgs > 0) {
        lua_insert(L, -(numArgs + 1));
    }
    const int traceback = insertTraceback(-(numArgs + 1));
    if (countedCall(numArgs, numResults, traceback) != 0) {
        lua_settop(L, top > numArgs ? top - numArgs : 0);
        return false;
    }
    if (numResults <= 0) {
        lua_settop(L, top > numArgs ? top - numArgs : 0);
        return false;
    }
    for (int i = 0; i < numResults; ++i) {
        switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
            resultArray.addObject(__Bool::create(lua_toboolean(L, -1) != 0));
            break;
        case LUA_TNUMBER:
            resultArray.addObject(__Double::create(lua_tonumber(L, -1)));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* s = lua_tolstring(L, -1, &length);
            resultArray.addObject(__String::create(std::string(s, length)));
            break;
        }
        case LUA_TUSERDATA: {
            tolua_Error error{};
            if (tolua_isusertype(L, -1, "cc.Ref", 0, &error)) {
                if (auto* object = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr))) {
                    resultArray.addObject(object);
                }
            }
            break;
        }
        default:
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top > numArgs ? top - numArgs : 0);
    return true;
}

bool LuaStack::executeFunctionWithResults(int handler, int numArgs, int numResults, const ResultReader& reader)
{
    lua_State* L = _state;
    if (!pushFunctionByHandler(handler)) {
        return true;
    }
    if (numArgs > 0) {
        lua_insert(L, -(numArgs + 1));
    }
    const int traceback = insertTraceback(-(numArgs + 1));
    if (countedCall(numArgs, numResults, traceback) != 0) {
        lua_pop(L, traceback == 0 ? 1 : 2);
        return false;
    }
    if (numResults > 0 && reader) {
        reader(L, numResults);
    } else if (numResults > 0) {
        lua_pop(L, numResults);
    }
    if (traceback != 0) {
        lua_pop(L, 1);
    }
    return true;
}

bool LuaStack::handleAssert(const char* message)
{
    if (_callDepth == 0) {
        return false;
    }
    luaL_error(_state, "ASSERT FAILED ON LUA EXECUTE: %s", message ? message : "unknown");
    return true;
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength)
{
    cleanupXXTEAKeyAndSign();
    if (key && sign && keyLength > 0 && signLength > 0) {
        _xxteaKey.assign(key, static_cast<size_t>(keyLength));
        _xxteaSign.assign(sign, static_cast<size_t>(signLength));
        _xxteaEnabled = true;
    } else {
        _xxteaEnabled = false;
    }
}

void LuaStack::cleanupXXTEAKeyAndSign()
{
    // Overwritten before release so the key does not linger in freed memory.
    std::fill(_xxteaKey.begin(), _xxteaKey.end(), '\0');
    std::fill(_xxteaSign.begin(), _xxteaSign.end(), '\0');
    _xxteaKey.clear();
    _xxteaSign.clear();
}

} // namespace e2d
