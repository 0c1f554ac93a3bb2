#pragma once
// Inside the web processes of web views: the game's scripts run here, in
// the main frame of the page, and their results are measured before any of
// them leaves the process. The view's host sends the message "run-script" (the
// script's bytes); the reply holds whether it ran, and the result as text or
// why there is none, as ScriptRun.h says ("a result of N characters, more
// than M" for one past the bound). The engine would otherwise copy the
// whole result into the host before the host could weigh it.
//
// It also shows the host the page's process is alive: "ping" is
// answered from the process's main thread, between the page's tasks (a
// page stuck in a script answers nothing), and each page names its process
// to the host as it starts in one ("web-process": its pid); both carry
// the pid.

typedef struct _WebKitWebExtension WebKitWebExtension;

namespace e2d {

// Answers "run-script" and "ping" messages sent to a page of the web process.
void guardInstallScriptRunner(WebKitWebExtension* extension);

} // namespace e2d
