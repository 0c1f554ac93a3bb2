#pragma once
// The global script function "bsReadFile"(path): the whole file, found
// through the search paths, as one byte string exactly as stored (zero
// bytes kept, no de-scrambling). With several arguments the last one is
// the path. A path that is not text, or a file that cannot be read, gives
// an empty string and a log line naming the path; it never raises.

struct lua_State;

namespace e2d {

void registerReadFileFunction(lua_State* L);

// "bsReadFile" itself.
int luaReadFile(lua_State* L);

} // namespace e2d
