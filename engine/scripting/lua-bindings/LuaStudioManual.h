#pragma once
// The script module "ccs" of the studio layouts: the generated timeline,
// frame and extension-data classes.

struct lua_State;

namespace e2d {

// Registers the module (needs "_G" to be a table): the generated "ccs"
// classes. Restores the stack and returns 1.
int register_studio_module(lua_State* L);

} // namespace e2d
