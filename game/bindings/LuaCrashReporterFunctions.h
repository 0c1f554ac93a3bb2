#pragma once
// The crash reporter's global script functions: "vexorReportLuaException"
// (message, traceback, flag), "vexorSetUserId"(user id), "vexorSetTag"
// (number), "vexorAddUserValue"(key, value), "vexorRemoveUserValue"(key)
// and "vexorLog"(level, tag, text). Each forwards to the installed
// CrashReporter (nothing without one) and returns nothing. "vexorLog"
// reports script levels 0..5 as reporter level 5 - n, anything else as 0.

struct lua_State;

namespace e2d {

void registerCrashReporterFunctions(lua_State* L);

// The reporter level of a script log level.
int crashReporterLevelOf(double scriptLevel);

} // namespace e2d
