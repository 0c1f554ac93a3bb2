#pragma once
// The script module "ccui": the generated widget classes plus the
// hand-written functions that connect script functions to widget callbacks,
// the margin accessors of layout parameters, and the script API of the focus
// listener (create, registerScriptHandler, clone).

struct lua_State;

namespace e2d {

class EventListenerFocus;

// Registers the module (needs "_G" to be a table): the generated "ccui"
// classes, registerUIManual, then the focus listener's functions. Restores
// the stack and returns 1.
int register_ui_module(lua_State* L);

// Adds the hand-written functions to the widget classes whose tables exist
// (a missing class is skipped). 0 for a null state; returns 0.
int registerUIManual(lua_State* L);

// Gives the clone a handler of its own running the source's focus handler;
// nothing when the source is null or has none.
void cloneFocusHandler(EventListenerFocus* source, EventListenerFocus* clone);

} // namespace e2d
