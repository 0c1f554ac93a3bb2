/*
 * Runs a script file while the component is being constructed, keeps the table it returns in the
 * Lua registry, and forwards node events to functions in that table. The object itself holds only
 * the registry key and a loaded flag; the destructor clears the entry. Each event looks up its
 * function again, so one replaced in the table takes effect at the next event. The script state is
 * also fetched anew for each event, and without one the event does nothing.
 */
#include "scripting/lua-bindings/cc/ComponentLua.h"

#include "platform/FileUtils.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <new>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

constexpr const char* kRegistryTable = "component";
constexpr const char* kType = "cc.ComponentLua";

// Components that loaded so far in the process; the next one's key.
unsigned long s_loadedComponents = 0;

// Null when there is no engine or no stack; callers test this before touching Lua, so a component
// destroyed after the engine skips its cleanup.
lua_State* scriptState()
{
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : nullptr;
}

// Pushes the registry table of instance tables, creating it in a state
// that has none yet (each script state gets its own).
void pushRegistryTable(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryTable);
    if (lua_istable(L, -1)) {
        return;
    }
    // The value that was not a table goes first. lua_setfield then consumes the copy pushed below,
    // so the new table itself stays on top for the caller.
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kRegistryTable);
}

bool endsWith(const std::string& text, const std::string& ending)
{
    // The size test must come first, since the subtraction would wrap for a shorter text. "a.lua"
    // with ".lua" compares 4 characters from position 1.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

ComponentLua* ComponentLua::create(const std::string& scriptFileName)
{
    std::string name = scriptFileName;
    if (!FileUtils::getInstance()->isFileExist(name)) {
        // Shipped builds may hold only the compiled form, development trees
        // only the source. Other names are tried as given.
        if (endsWith(name, ".lua")) {
            // The swapped name is not checked for existence again; if it cannot be read either,
            // loadScript fails and the component stays unloaded.
            name += "c";
        } else if (endsWith(name, ".luac")) {
            name.pop_back();
        }
    }
    auto* component = new (std::nothrow) ComponentLua(name);
    if (!component) {
        return nullptr;
    }
    component->autorelease();
    return component;
}

ComponentLua::ComponentLua(const std::string& scriptFileName) : _scriptFileName(scriptFileName)
{
    _loaded = loadScript();
}

ComponentLua::~ComponentLua()
{
    lua_State* L = scriptState();
    if (_loaded && L) {
        pushRegistryTable(L);
        lua_pushnil(L);
        // Assigning nil removes the entry, so the registry no longer keeps the instance table
        // alive.
        lua_setfield(L, -2, _instanceKey.c_str());
        lua_pop(L, 1);
    }
}

bool ComponentLua::loadScript()
{
    LuaEngine* engine = LuaEngine::peekInstance();
    lua_State* L = scriptState();
    if (!L) {
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(_scriptFileName);
    const Data data = files->getDataFromFile(path);
    if (data.isNull() || data.getSize() <= 0 || data.getSize() > INT32_MAX) {
        return false;
    }
    const int top = lua_gettop(L);
    // The chunk runs without arguments and is asked for exactly one result, so a file with no
    // return statement yields nil and fails the table test. Resetting to the saved top drops
    // either that value or the error message.
    if (engine->getLuaStack()->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                                             static_cast<int>(data.getSize()), path.c_str()) != 0 ||
        lua_pcall(L, 0, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    storeInstanceTable(L);
    lua_settop(L, top);
    return true;
}

void ComponentLua::storeInstanceTable(lua_State* L)
{
    const int table = lua_gettop(L);
    // Reached only after a file returned a table, so failed loads use up no number; the first
    // component that loads gets "1".
    _instanceKey = std::to_string(++s_loadedComponents);
    pushRegistryTable(L);
    lua_pushvalue(L, table);
    lua_setfield(L, -2, _instanceKey.c_str());
    lua_pop(L, 1);
    // The instance table becomes the field table of this component's
    // script object (through tolua.setpeer, which keeps the class lookup in
    // step), so its functions never leak onto other components.
    lua_getglobal(L, "tolua");
    // Without a working setpeer the component still counts as loaded: events find their functions
    // through the registry, and only the field lookup on the script object is lost.
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "setpeer");
        if (lua_isfunction(L, -1)) {
            pushLuaObject(L, kType, this);
            lua_pushvalue(L, table);
            if (lua_pcall(L, 2, 0, 0) != 0) {
                lua_pop(L, 1);
            }
        } else {
            lua_pop(L, 1);
        }
    }
    lua_settop(L, table);
}

// On true exactly the function is left on the stack; on false the stack is as before. Each
// lua_remove takes out the container below the value just fetched.
bool ComponentLua::findScriptFunction(lua_State* L, const char* name) const
{
    pushRegistryTable(L);
    lua_getfield(L, -1, _instanceKey.c_str());
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void ComponentLua::pushInstanceTable(lua_State* L) const
{
    if (!_loaded) {
        lua_pushnil(L);
        return;
    }
    pushRegistryTable(L);
    lua_getfield(L, -1, _instanceKey.c_str());
    lua_remove(L, -2);
}

void ComponentLua::callScriptFunction(const char* name, const float* dt)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    lua_State* L = scriptState();
    if (!_loaded || !L || !findScriptFunction(L, name)) {
        return;
    }
    // The function already lies on the stack, and its arguments must follow directly above it. For
    // update that is the object and the time, so the count is 2; for onEnter and onExit it is 1.
    pushLuaObject(L, kType, this);
    int arguments = 1;
    if (dt) {
        lua_pushnumber(L, *dt);
        ++arguments;
    }
    engine->getLuaStack()->executeFunction(arguments);
}

void ComponentLua::update(float dt)
{
    callScriptFunction("update", &dt);
}

void ComponentLua::onEnter()
{
    callScriptFunction("onEnter", nullptr);
}

void ComponentLua::onExit()
{
    callScriptFunction("onExit", nullptr);
}

} // namespace e2d
