/*
 * Lets scripts hand errors, user details and log lines to the crash reporter. Each function looks
 * the reporter up again on every call, reads its arguments leniently instead of raising an error
 * for a wrong type, and leaves no results. registerCrashReporterFunctions must have run on a state
 * before its scripts can call them.
 */
#include "bindings/LuaCrashReporterFunctions.h"

#include "platform/CrashReporter.h"

#include <string>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// Text of an argument (numbers as their text); "" for anything else.
std::string crashText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return std::string();
    // lua_tolstring turns a number into text in place, so it works on a copy and the caller's
    // argument stays a number. The text is copied out before the pop, while the pointer is still
    // valid.
    lua_pushvalue(L, index);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string out(text, length);
    lua_pop(L, 1);
    return out;
}

int crashReportLuaException(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->reportScriptException(crashText(L, 1), crashText(L, 2), lua_toboolean(L, 3) != 0);
    return 0;
}

int crashSetUserId(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->setUserId(crashText(L, 1));
    return 0;
}

int crashSetTag(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->setTag(static_cast<int>(lua_tointeger(L, 1)));
    return 0;
}

int crashAddUserValue(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->addUserValue(crashText(L, 1), crashText(L, 2));
    return 0;
}

int crashRemoveUserValue(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get())
        reporter->removeUserValue(crashText(L, 1));
    return 0;
}

int crashLog(lua_State* L)
{
    if (CrashReporter* reporter = CrashReporter::get()) {
        // Only a real number counts: lua_tonumber gives 0 for a missing level, which would map to
        // 5, whereas -1 maps to 0.
        const double level = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : -1.0;
        reporter->log(crashReporterLevelOf(level), crashText(L, 2), crashText(L, 3));
    }
    return 0;
}

} // namespace

int crashReporterLevelOf(double scriptLevel)
{
    // Only exact whole levels match: 2 gives 3, while 2.5 falls through to 0, the same result as
    // level 5.
    for (int n = 0; n <= 5; ++n) {
        if (scriptLevel == n)
            return 5 - n;
    }
    return 0;
}

void registerCrashReporterFunctions(lua_State* L)
{
    static const struct {
        const char* name;
        lua_CFunction function;
    } kFunctions[] = {
        {"vexorReportLuaException", crashReportLuaException},
        {"vexorSetUserId", crashSetUserId},
        {"vexorSetTag", crashSetTag},
        {"vexorAddUserValue", crashAddUserValue},
        {"vexorRemoveUserValue", crashRemoveUserValue},
        {"vexorLog", crashLog},
    };
    for (const auto& entry : kFunctions) {
        lua_pushcfunction(L, entry.function);
        lua_setglobal(L, entry.name);
    }
}

} // namespace e2d
