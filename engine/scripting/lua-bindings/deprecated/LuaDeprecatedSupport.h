#pragma once
// The compatibility layer for older scripts: the global value classes
// "CCPoint", "CCRect" and "CCSize", the containers "CCArray" and "CCString",
// the global matrix functions, the label classes "cc.LabelBMFont" and
// "cc.LabelTTF", and a "tolua.cast" that knows the older type names.
//
// Apart from the label functions, every function here tests each argument's
// script type with the binding runtime's tests, then that nothing follows,
// and reports a mismatch through the runtime's error report with its own
// message ("#ferror in function 'count'." for `count`); a null object in
// argument 1 gives "invalid 'self' in function 'count'". Only sources of
// this folder include this header. Main thread only.

struct lua_State;

namespace e2d::deprecated {

// Registers the class "CCArray" (base "CCObject") with its functions, in the
// current (global) module (LuaDeprecatedContainers.cpp).
void registerArrayClass(lua_State* L);
// Registers the class "CCString" (base "cc.Ref") with its functions, in the
// current (global) module (LuaDeprecatedContainers.cpp).
void registerStringClass(lua_State* L);
// Registers "LabelBMFont" and "LabelTTF" with their functions in the current
// module, which is "cc", and records both in the type-name maps
// (LuaDeprecatedLabels.cpp).
void registerLabelClasses(lua_State* L);

} // namespace e2d::deprecated
