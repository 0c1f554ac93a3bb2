#pragma once
// The engine's one logging call: printf-style text, a newline appended, written
// to standard output without prefix or level. Lines also go to any registered
// forwarder (tests capture log lines there) and to the debug console's sink.
//
// Whoever wrote the text, all three get it escaped the same way
// (StringUtils::escapeLogLine): no byte of it can steer a terminal (ESC, BEL,
// C1 controls and bytes that are no UTF-8 come out as \xNN or \u00NN, a
// carriage return as \r), and no call can forge the start of another's line:
// a newline inside the text is kept, so a script's traceback stays readable
// one frame per line, but each line after the first of one call starts with
// a tab. A line that starts in the first column therefore always starts a
// call. A tab is kept. A backslash is not escaped, so text a caller passed
// through StringUtils::forLog is written unchanged (and an escape in the
// output may also be the caller's own backslash). A clean line is written
// without a copy.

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
