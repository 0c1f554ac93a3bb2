#pragma once
// The script module of the older audio interface: "cc.SimpleAudioEngine",
// one music track and effects by file name, on the process-wide facade.

struct lua_State;

namespace e2d {

// Registers "cc.SimpleAudioEngine" (no base) with its functions when "_G"
// is a table; records its script type for the native class. Leaves the
// stack as it was; returns 1.
int register_simplesound_module(lua_State* L);

} // namespace e2d
