#pragma once
// Hand-written functions of "ccs.SkeletonNode" that the generator cannot
// make: the bone map as a script table.

struct lua_State;

namespace e2d {

// Adds the functions to the class table of "ccs.SkeletonNode" (nothing when
// the class is not registered). Leaves the stack as it found it.
void registerSkeletonNodeManual(lua_State* L);

} // namespace e2d
