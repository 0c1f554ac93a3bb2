#pragma once
// The script module of the extension classes: the control family, the
// layer-based scroll and table views and the two resource updaters. Their
// classes are registered into "cc" by LuaStack::init; this module adds what
// cannot be generated: control-event handlers, the scroll view's script
// delegate, the table view's script delegate and data source with their
// handlers, cc.TableView:create taking a script data source, the
// single-package updater's script delegate and the creation of update-event
// listeners with a script function.

struct lua_State;

namespace e2d {

// Needs "_G" to be a table; adds the hand-written functions. Leaves the stack
// as it was; returns 1.
int register_extension_module(lua_State* L);

// Stores the hand-written functions into the class tables of "cc.Control",
// "cc.AssetsManager", "cc.ScrollView", "cc.TableView" and
// "cc.EventListenerAssetsManagerEx" (a missing class is skipped). Leaves the
// stack as it was; returns 0.
int registerExtensionManualBindings(lua_State* L);

} // namespace e2d
