#pragma once
// The hand-written functions of the "ccexp" classes: the web view's loading
// callbacks and the video player's event listener (both registered by the
// UI module), and the tile query of the experimental tile layer (registered
// with the engine's own bindings by registerExperimentalManual, declared in
// LuaManualRegistration.h). Each adds its functions to the class table the
// generated module made and does nothing when that table is missing.

struct lua_State;

namespace e2d {

// "ccexp.WebView": setOnShouldStartLoading, setOnDidFinishLoading,
// setOnDidFailLoading. Leaves the stack as it was; returns 0.
int registerWebViewManual(lua_State* L);
// "ccexp.VideoPlayer": addEventListener. Leaves the stack as it was; returns 0.
int registerVideoPlayerManual(lua_State* L);

} // namespace e2d
