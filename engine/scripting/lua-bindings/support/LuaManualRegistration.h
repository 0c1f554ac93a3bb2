#pragma once
// The registration steps of the script state that hand-written bindings
// fill, in the order LuaStack::init runs them around the generated modules:
//   register_all_e2d (generated "cc"), registerGLBindings, registerManualE2d,
//   registerModuleManual, registerMathManual,
//   register_all_e2d_experimental (generated "ccexp"), registerExperimentalManual,
//   registerGLNodeManual, registerDeprecatedClasses, registerDeprecatedManual.
// Hand-written functions go into the class tables the generated modules
// made, replacing generated functions of the same name; a class whose table
// does not exist is skipped. Each takes the state and returns 0.

struct lua_State;

namespace e2d {

// The GL node, the "gl" functions and the drawing primitives.
int registerGLBindings(lua_State* L);
// Script handlers of nodes, layers, menu items, call-function actions and
// event listeners, and the other hand-written "cc" functions.
int registerManualE2d(lua_State* L);
// The cc.utils module.
int registerModuleManual(lua_State* L);
// The global matrix and vector functions.
int registerMathManual(lua_State* L);
// The hand-written "ccexp" functions.
int registerExperimentalManual(lua_State* L);
// The GL node draw-handler functions.
int registerGLNodeManual(lua_State* L);
// The compatibility classes of older scripts, then their functions.
int registerDeprecatedClasses(lua_State* L);
int registerDeprecatedManual(lua_State* L);

// Steps 5 to 11 and 13 of the state's set-up, in order (the generated
// modules and the steps above).
void registerEngineBindings(lua_State* L);

// The audio engine module: the generated "ccexp" AudioProfile and
// AudioEngine, then their hand-written functions. Needs "_G" to be a table;
// returns 1.
int register_audioengine_manual(lua_State* L);
// The audio engine's hand-written part: the fields "name", "maxInstances"
// and "minDelay" of "ccexp.AudioProfile" and
// "ccexp.AudioEngine:setFinishCallback"; skips a class that is not
// registered. Returns 0.
int registerAudioEngineManual(lua_State* L);

} // namespace e2d
