#pragma once
// Inside the web processes of web views: one of the game's scripts run in
// a page's script context and its result weighed there (ScriptGuard hands
// the answer to the view's host). The answer is the result as text (converted
// as the engine converts it), or why there is none: the error the script
// raised (cut past kGuardMaxScriptErrorBytes), a result that cannot become
// text, or a result longer than kGuardMaxScriptResultCharacters, measured
// before a copy of a string is made. Only this script's error is read,
// never one earlier work left in the context. Script engine API only.

#include <jsc/jsc.h>

#include <cstddef>
#include <string>

namespace e2d {

// UTF-16 code units of a result, as a page's strings count them.
constexpr std::size_t kGuardMaxScriptResultCharacters = std::size_t(1) << 20;
// Bytes of an error's text handed to the host.
constexpr std::size_t kGuardMaxScriptErrorBytes = 4096;

struct GuardScriptAnswer {
    bool ok = false;
    std::string text;
};

GuardScriptAnswer guardRunScriptIn(JSCContext* context, const char* script, std::size_t length);

} // namespace e2d
