// The audio engine's script additions the generator cannot make: the plain
// fields of "ccexp.AudioProfile" and "ccexp.AudioEngine:setFinishCallback".

#include "audio/AudioEngine.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <memory>
#include <string>

namespace e2d {

namespace {

using experimental::AudioEngine;
using experimental::AudioProfile;

constexpr const char* kSetFinishCallback = "ccexp.AudioEngine:setFinishCallback";

// Argument 1 as a profile; null for anything else, another class's object
// included.
AudioProfile* profile(lua_State* L)
{
    return manual::object<AudioProfile>(L, 1, "ccexp.AudioProfile");
}

// Setters act only as an assignment calls them: the object and one value.
AudioProfile* profileToSet(lua_State* L)
{
    return lua_gettop(L) == 2 ? profile(L) : nullptr;
}

int getName(lua_State* L)
{
    AudioProfile* p = profile(L);
    if (!p)
        return 0;
    lua_pushlstring(L, p->name.data(), p->name.size());
    return 1;
}

int setName(lua_State* L)
{
    AudioProfile* p = profileToSet(L);
    if (!p)
        return 0;
    if (!lua_isstring(L, 2))
        return luaL_error(L, "ccexp.AudioProfile.name takes a string, not a %s", luaL_typename(L, 2));
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 2, &size);
    p->name.assign(text, size);
    return 0;
}

int getMaxInstances(lua_State* L)
{
    AudioProfile* p = profile(L);
    if (!p)
        return 0;
    lua_pushnumber(L, p->maxInstances);
    return 1;
}

int setMaxInstances(lua_State* L)
{
    AudioProfile* p = profileToSet(L);
    if (p && lua_isnumber(L, 2))
        p->maxInstances = manual::toUint32(lua_tonumber(L, 2));
    return 0;
}

int getMinDelay(lua_State* L)
{
    AudioProfile* p = profile(L);
    if (!p)
        return 0;
    lua_pushnumber(L, p->minDelay);
    return 1;
}

int setMinDelay(lua_State* L)
{
    AudioProfile* p = profileToSet(L);
    if (p && lua_isnumber(L, 2))
        p->minDelay = lua_tonumber(L, 2);
    return 0;
}

// The script function of one finish callback. It is called at most once
// and released after that call, or when the callback is dropped uncalled
// (the sound was stopped or uncached, or the id had no sound).
class FinishHandler {
public:
    explicit FinishHandler(int handler) : _handler(handler) {}
    ~FinishHandler() { release(); }
    FinishHandler(const FinishHandler&) = delete;
    FinishHandler& operator=(const FinishHandler&) = delete;

    void call(int audioId, const std::string& path)
    {
        LuaEngine* engine = LuaEngine::peekInstance();
        const int handler = _handler;
        if (!engine || handler == 0)
            return;
        _handler = 0;
        LuaStack* stack = engine->getLuaStack();
        stack->pushInt(audioId);
        stack->pushString(path.c_str(), static_cast<int>(path.size()));
        stack->executeFunctionByHandler(handler, 2);
        engine->removeScriptHandler(handler);
    }

private:
    void release()
    {
        if (_handler == 0)
            return;
        if (LuaEngine* engine = LuaEngine::peekInstance())
            engine->removeScriptHandler(_handler);
        _handler = 0;
    }

    int _handler;
};

int setFinishCallback(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 2)
        return manual::countError(L, manual::kCountF4, kSetFinishCallback, argc, 2);
    // A value that is not a number must not pick some live sound by chance.
    std::int32_t audioId = 0;
    if (!lua_isnumber(L, 2) || !readLuaInt32(L, 2, &audioId, kSetFinishCallback))
        return luaL_error(L, "%s: the audio id must be a number, not a %s", kSetFinishCallback, luaL_typename(L, 2));
    if (!lua_isfunction(L, 3))
        return luaL_error(L, "%s: the callback must be a function, not a %s", kSetFinishCallback, luaL_typename(L, 3));
    auto handler = std::make_shared<FinishHandler>(refScriptFunction(L, 3));
    AudioEngine::setFinishCallback(audioId, [handler](int id, const std::string& path) { handler->call(id, path); });
    return 0;
}

} // namespace

int registerAudioEngineManual(lua_State* L)
{
    luaL_getmetatable(L, "ccexp.AudioProfile");
    if (lua_istable(L, -1)) {
        tolua_variable(L, "name", getName, setName);
        tolua_variable(L, "maxInstances", getMaxInstances, setMaxInstances);
        tolua_variable(L, "minDelay", getMinDelay, setMinDelay);
    }
    lua_pop(L, 1);
    luaL_getmetatable(L, "ccexp.AudioEngine");
    if (lua_istable(L, -1))
        tolua_function(L, "setFinishCallback", setFinishCallback);
    lua_pop(L, 1);
    return 0;
}

} // namespace e2d
