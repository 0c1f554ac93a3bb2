#pragma once
// The engine's one logging call: printf-style text, a newline appended, written
// to standard output without prefix or level. Lines also go to any registered
// forwarder (the debug console hooks in here when it runs).

#include <functional>
#include <string>

namespace e2d {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* format, ...);

// Receives every logged line (without the trailing newline). Pass an empty
// function to remove it. The forwarder is called on the logging thread.
void setLogForwarder(std::function<void(const std::string&)> forwarder);

} // namespace e2d
