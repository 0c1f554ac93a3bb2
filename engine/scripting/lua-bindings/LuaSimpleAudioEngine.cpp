/*
 * Gives scripts the class cc.SimpleAudioEngine as a thin layer over the sound facade. A script
 * gets the shared object from getInstance and calls methods on it; each call goes through
 * engineFor, which checks the argument count and the object, then reads its arguments and forwards
 * them to one facade operation. Most functions are generated by a macro that pairs a script name
 * with one of a few call templates. Script names are shorter than the facade's, but error messages
 * use the facade's names. register_simplesound_module must run before scripts can use the class.
 */
#include "scripting/lua-bindings/LuaSimpleAudioEngine.h"

#include "audio/SimpleAudioEngine.h"
#include "scripting/lua-bindings/LuaBasicConversions.h"
#include "scripting/lua-bindings/LuaClassIndex.h"
#include "scripting/lua-bindings/LuaManualSupport.h"
#include "scripting/lua-bindings/LuaTypeMaps.h"
#include "scripting/lua-bindings/ToluaFix.h"

#include <string>
#include <typeinfo>

namespace e2d {

namespace {

using SimpleSound::SimpleAudioEngine;

// Registration, the objects pushed by getInstance and the type map all use this one string. They
// have to agree, or the pushed object would not find its methods.
constexpr const char* kType = "cc.SimpleAudioEngine";

// Checks the count (between least and most values after the object) and
// returns the facade; raises the module's messages otherwise. Names are
// those of the facade's operations ("playBackgroundMusic").
SimpleAudioEngine* engineFor(lua_State* L, const char* operation, int least, int most)
{
    // The callers use the returned pointer without testing it, so both error calls below have to
    // leave the function by raising a Lua error.
    const int argc = manual::argumentCount(L);
    if (argc < least || argc > most) {
        const std::string name = std::string(kType) + ":" + operation;
        // Only the lower bound is reported: playEffect accepts 1 to 5 arguments, and a call with 7
        // is told that 1 was expected.
        manual::countError(L, manual::kCountF2, name.c_str(), argc, least);
    }
    auto* engine = static_cast<SimpleAudioEngine*>(tolua_tousertype(L, 1, nullptr));
    if (!engine) {
        const std::string name = std::string("lua_e2d_simplesound_SimpleAudioEngine_") + operation;
        manual::selfError(L, name.c_str());
    }
    return engine;
}

// Returns the result of argumentsError so that a binding can end with "return invalid(...)".
int invalid(lua_State* L, const char* operation)
{
    const std::string name = std::string("lua_e2d_simplesound_SimpleAudioEngine_") + operation;
    return manual::argumentsError(L, name.c_str());
}

// Optional arguments keep their defaults when absent.
bool readPath(lua_State* L, int index, std::string* out)
{
    // lua_isstring also accepts numbers, since Lua converts them to text, so a numeric path gets
    // past the first test.
    return lua_isstring(L, index) && readLuaStdString(L, index, out);
}

// Absent means that the stack ends before index. An explicit nil in the middle of the arguments
// counts as present and has to pass readLuaBoolean. Only a present value that cannot be read gives
// false.
bool readOptionalBool(lua_State* L, int index, bool* out)
{
    return lua_gettop(L) < index || readLuaBoolean(L, index, out);
}

// Follows the same rule as readOptionalBool. The value is read as a double and stored only on
// success, so a failed read leaves the default in place.
bool readOptionalFloat(lua_State* L, int index, float* out)
{
    if (lua_gettop(L) < index) {
        return true;
    }
    double value = 0;
    if (!readLuaNumber(L, index, &value)) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

// The lua_isnumber test lets numeric strings such as "12" through to the conversion.
bool readSoundId(lua_State* L, int index, unsigned int* out)
{
    return lua_isnumber(L, index) && readLuaUint32(L, index, out);
}

// Called on the class itself, so there is no object to check and engineFor is not used. A missing
// engine becomes nil.
int getInstance(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 0) {
        return manual::countError(L, manual::kCountF4, "cc.SimpleAudioEngine:getInstance", argc, 0);
    }
    SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
    if (!engine) {
        lua_pushnil(L);
        return 1;
    }
    pushUserType(L, engine, kType);
    return 1;
}

// The message says "end" because that is the facade's operation. It is a reserved word in Lua, so
// a script could not call a method of that name with the usual syntax.
int destroyInstance(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 0) {
        return manual::countError(L, manual::kCountF4, "cc.SimpleAudioEngine:end", argc, 0);
    }
    SimpleAudioEngine::end();
    return 0;
}

// Operations that take a path.
template <void (SimpleAudioEngine::*Operation)(const char*)> int withPath(lua_State* L, const char* name)
{
    // The count is checked before the path is read, so a call without arguments gets the count
    // message. The C string passed on is valid only during the call, as path is destroyed on
    // return.
    SimpleAudioEngine* engine = engineFor(L, name, 1, 1);
    std::string path;
    if (!readPath(L, 2, &path)) {
        return invalid(L, name);
    }
    (engine->*Operation)(path.c_str());
    return 0;
}

// Operations without arguments or result.
template <void (SimpleAudioEngine::*Operation)()> int plain(lua_State* L, const char* name)
{
    (engineFor(L, name, 0, 0)->*Operation)();
    return 0;
}

// The id is the number that playEffect returned to the script.
template <void (SimpleAudioEngine::*Operation)(unsigned int)> int withSoundId(lua_State* L, const char* name)
{
    SimpleAudioEngine* engine = engineFor(L, name, 1, 1);
    unsigned int id = 0;
    if (!readSoundId(L, 2, &id)) {
        return invalid(L, name);
    }
    (engine->*Operation)(id);
    return 0;
}

template <bool (SimpleAudioEngine::*Operation)()> int boolean(lua_State* L, const char* name)
{
    lua_pushboolean(L, (engineFor(L, name, 0, 0)->*Operation)());
    return 1;
}

template <float (SimpleAudioEngine::*Operation)()> int number(lua_State* L, const char* name)
{
    lua_pushnumber(L, (engineFor(L, name, 0, 0)->*Operation)());
    return 1;
}

// The volume is narrowed to float and passed on as it is; no range is enforced here.
template <void (SimpleAudioEngine::*Operation)(float)> int withVolume(lua_State* L, const char* name)
{
    SimpleAudioEngine* engine = engineFor(L, name, 1, 1);
    double volume = 0;
    if (!readLuaNumber(L, 2, &volume)) {
        return invalid(L, name);
    }
    (engine->*Operation)(static_cast<float>(volume));
    return 0;
}

int playMusic(lua_State* L)
{
    const char* name = "playBackgroundMusic";
    SimpleAudioEngine* engine = engineFor(L, name, 1, 2);
    std::string path;
    bool loop = false;
    if (!readPath(L, 2, &path) || !readOptionalBool(L, 3, &loop)) {
        return invalid(L, name);
    }
    engine->playBackgroundMusic(path.c_str(), loop);
    return 0;
}

// The release flag is optional and defaults to false.
int stopMusic(lua_State* L)
{
    const char* name = "stopBackgroundMusic";
    SimpleAudioEngine* engine = engineFor(L, name, 0, 1);
    bool release = false;
    if (!readOptionalBool(L, 2, &release)) {
        return invalid(L, name);
    }
    engine->stopBackgroundMusic(release);
    return 0;
}

// Optional arguments are positional: to set gain, a script must also pass loop, pitch and pan. A
// call with only a path and true loops the effect at pitch 1, pan 0 and gain 1.
int playEffect(lua_State* L)
{
    const char* name = "playEffect";
    SimpleAudioEngine* engine = engineFor(L, name, 1, 5);
    std::string path;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    if (!readPath(L, 2, &path) || !readOptionalBool(L, 3, &loop) || !readOptionalFloat(L, 4, &pitch) ||
        !readOptionalFloat(L, 5, &pan) || !readOptionalFloat(L, 6, &gain)) {
        return invalid(L, name);
    }
    // A Lua number is a double, which holds every 32-bit id exactly, so the id survives the trip
    // back to pauseEffect or stopEffect.
    lua_pushnumber(L, engine->playEffect(path.c_str(), loop, pitch, pan, gain));
    return 1;
}

// The operation is used both as the member pointer and, through #, as its name in messages, so the
// two cannot drift apart. pauseMusic, for example, becomes
// plain<&SimpleAudioEngine::pauseBackgroundMusic>(L, "pauseBackgroundMusic").
#define E2D_SOUND_FUNCTION(scriptName, form, operation)                                                                \
    int scriptName(lua_State* L)                                                                                       \
    {                                                                                                                  \
        return form<&SimpleAudioEngine::operation>(L, #operation);                                                     \
    }

// The form must match the member's signature; a wrong pairing does not compile.
E2D_SOUND_FUNCTION(preloadMusic, withPath, preloadBackgroundMusic)
E2D_SOUND_FUNCTION(pauseMusic, plain, pauseBackgroundMusic)
E2D_SOUND_FUNCTION(resumeMusic, plain, resumeBackgroundMusic)
E2D_SOUND_FUNCTION(rewindMusic, plain, rewindBackgroundMusic)
E2D_SOUND_FUNCTION(willPlayMusic, boolean, willPlayBackgroundMusic)
E2D_SOUND_FUNCTION(isMusicPlaying, boolean, isBackgroundMusicPlaying)
E2D_SOUND_FUNCTION(getMusicVolume, number, getBackgroundMusicVolume)
E2D_SOUND_FUNCTION(setMusicVolume, withVolume, setBackgroundMusicVolume)
E2D_SOUND_FUNCTION(getEffectsVolume, number, getEffectsVolume)
E2D_SOUND_FUNCTION(setEffectsVolume, withVolume, setEffectsVolume)
E2D_SOUND_FUNCTION(pauseEffect, withSoundId, pauseEffect)
E2D_SOUND_FUNCTION(pauseAllEffects, plain, pauseAllEffects)
E2D_SOUND_FUNCTION(resumeEffect, withSoundId, resumeEffect)
E2D_SOUND_FUNCTION(resumeAllEffects, plain, resumeAllEffects)
E2D_SOUND_FUNCTION(stopEffect, withSoundId, stopEffect)
E2D_SOUND_FUNCTION(stopAllEffects, plain, stopAllEffects)
E2D_SOUND_FUNCTION(preloadEffect, withPath, preloadEffect)
E2D_SOUND_FUNCTION(unloadEffect, withPath, unloadEffect)

#undef E2D_SOUND_FUNCTION

} // namespace

int register_simplesound_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        tolua_open(L);
        // The type must be known to tolua before tolua_cclass attaches the class table to it.
        tolua_usertype(L, kType);
        // A null name selects the global table, so "cc" below is found or created among the
        // globals.
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        // No collector is given, so garbage collection of the script value does not destroy the
        // engine.
        tolua_cclass(L, "SimpleAudioEngine", kType, "", nullptr);
        tolua_beginmodule(L, "SimpleAudioEngine");
        const luaL_Reg functions[] = {
            {"getInstance", getInstance},
            {"destroyInstance", destroyInstance},
            {"preloadMusic", preloadMusic},
            {"playMusic", playMusic},
            {"stopMusic", stopMusic},
            {"pauseMusic", pauseMusic},
            {"resumeMusic", resumeMusic},
            {"rewindMusic", rewindMusic},
            {"willPlayMusic", willPlayMusic},
            {"isMusicPlaying", isMusicPlaying},
            {"getMusicVolume", getMusicVolume},
            {"setMusicVolume", setMusicVolume},
            {"getEffectsVolume", getEffectsVolume},
            {"setEffectsVolume", setEffectsVolume},
            {"playEffect", playEffect},
            {"pauseEffect", pauseEffect},
            {"pauseAllEffects", pauseAllEffects},
            {"resumeEffect", resumeEffect},
            {"resumeAllEffects", resumeAllEffects},
            {"stopEffect", stopEffect},
            {"stopAllEffects", stopAllEffects},
            {"preloadEffect", preloadEffect},
            {"unloadEffect", unloadEffect},
        };
        for (const luaL_Reg& f : functions) {
            tolua_function(L, f.name, f.func);
        }
        // One call for each tolua_beginmodule above; each pops one table and leaves "_G" on top
        // for the final lua_pop.
        tolua_endmodule(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
        LuaTypeMaps::add(&typeid(SimpleAudioEngine), "SimpleAudioEngine", kType);
        LuaClassIndex::install(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace e2d
