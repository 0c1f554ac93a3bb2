#pragma once
// The script module "ccs" of the studio layouts and armatures, and the
// hand-written functions of "cc.CSLoader": those whose arguments are script
// functions (timeline frame and last-frame callbacks, the loader's per-child
// callback, armature movement and frame events and loading progress, which
// reach scripts through LuaArmatureWrapper), a bone's flag for ignoring
// movement data, and the timeline cache's instance. Script-defined widget
// readers ("ccs.CustomGUIReader") come with it.

struct lua_State;

namespace e2d {

// Registers the module (needs "_G" to be a table): the generated "ccs"
// classes, then registerStudioManual, registerCSLoaderManual and
// registerCustomGUIReader. Restores the stack and returns 1.
int register_studio_module(lua_State* L);

// The hand-written functions of the studio classes; a class the script
// state lacks is skipped. Return 0.
int registerStudioManual(lua_State* L);
int registerCSLoaderManual(lua_State* L);

} // namespace e2d
