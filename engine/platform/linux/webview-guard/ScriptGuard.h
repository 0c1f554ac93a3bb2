#pragma once
// Inside the web processes of web views: the program's scripts run here, in
// the main frame of the page, and their results are measured before any of
// them leaves the process. The program sends the message "run-script" (the
// script's bytes); the reply holds whether it ran, and the result as text
// (converted as the engine converts it) or why there is none: the error the
// script raised (cut past kGuardMaxScriptErrorBytes), a result that cannot
// become text, or a result longer than kGuardMaxScriptResultCharacters
// ("a result of N characters, more than M"). The engine would otherwise copy
// the whole result into the program before the program could weigh it.
//
// It also shows the program the page's process is alive: "ping" is
// answered from the process's main thread, between the page's tasks (a
// page stuck in a script answers nothing), and each page names its process
// to the program as it starts in one ("web-process": its pid); both carry
// the pid.

#include <cstddef>

typedef struct _WebKitWebExtension WebKitWebExtension;

namespace e2d {

// UTF-16 code units of a result, as a page's strings count them.
constexpr std::size_t kGuardMaxScriptResultCharacters = std::size_t(4) << 20;
// Bytes of an error's text handed to the program.
constexpr std::size_t kGuardMaxScriptErrorBytes = 4096;

// Answers "run-script" and "ping" messages sent to a page of the web process.
void guardInstallScriptRunner(WebKitWebExtension* extension);

} // namespace e2d
