#pragma once
// What a web view's host and the tether it preloads into the browser
// engine's processes agree on (ProcessTether.cpp): the variables the host
// sets for them, and the engine's program names, by which the tether picks
// the web processes out and the host's watch tells its processes apart.
// Constants only, so the tether, built without the engine's libraries,
// reads them too.

namespace e2d::tether {

// The id of the process that started this one, in decimal: the host names
// itself, and each tethered process names itself for those it starts.
inline constexpr char kParentVariable[] = "E2D_WEBVIEW_TETHER_PARENT";
// How far a web process lowers its priority (a nice increment of 1 to 19).
inline constexpr char kPageNiceVariable[] = "E2D_WEBVIEW_PAGE_NICE";
inline constexpr int kMaxPageNice = 19;

// The engine's program names as the kernel keeps them (at most 15 bytes):
// the web processes, where the pages' scripts and workers run, and the
// network process.
inline constexpr char kWebProcessName[] = "WPEWebProcess";
inline constexpr char kNetworkProcessName[] = "WPENetworkProce";

} // namespace e2d::tether
