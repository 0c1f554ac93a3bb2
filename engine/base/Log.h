#pragma once
// The engine's one logging call: printf-style text, a newline appended, written
// to standard output without prefix or level. Lines also go to any registered
// forwarder (tests capture log lines there) and to the debug console's sink.

#include <functional>
#include <memory>
#include <string>

namespace e2d {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* format, ...);

// Receives every logged line (without the trailing newline). Pass an empty
// function to remove it. The forwarder is called on the logging thread.
void setLogForwarder(std::function<void(const std::string&)> forwarder);

// The debug console's end of the log: it receives each line with its newline,
// on the logging thread. Shared ownership lets a line that is being handed
// over outlive a console that goes away at that moment.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void logLine(const std::string& textWithNewline) = 0;
};

// One sink at a time; null removes it. A sink only replaces or removes itself
// through clearLogSink, so two consoles never unhook each other.
void setLogSink(std::shared_ptr<LogSink> sink);
void clearLogSink(const LogSink* sink);

} // namespace e2d
