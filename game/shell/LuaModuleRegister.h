#pragma once
// Registers the script modules the game uses on a state, in this order: the
// engine's module bindings (simple audio, network, studio, UI, extension,
// skeleton, audio engine), then, when "_G" is a table, the game's classes in
// "cc" and the game's hand-written bindings. Leaves the stack as it was;
// returns 1.

struct lua_State;

namespace e2d {

int lua_module_register(lua_State* L);

} // namespace e2d
