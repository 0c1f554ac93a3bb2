#pragma once
// What a web view's host and the tether it preloads into the browser
// engine's processes agree on (ProcessTether.cpp): the variables the host
// sets for them, and the engine's program names, by which the tether picks
// the web processes out and the host's watch tells its processes apart;
// and the signals that end a host at once, which the game sends it. Constants
// only, so the tether, built without the engine's libraries, reads them too.

#include <signal.h>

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

// The signals a host takes as its end at once, on a thread of its own (the
// game's end of a host that does not leave, a terminal's interrupt, which
// reaches the game's whole process group, a session's end); the game sends
// the first.
inline constexpr int kHostEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
inline constexpr int kHostEndSignal = kHostEndSignals[0];

} // namespace e2d::tether
