#include "base/Log.h"

#include "base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace e2d {

namespace {

// Guards the forwarder and sink slots only; never held while formatting or
// while a line is handed over.
std::mutex& forwarderMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& forwarderSlot()
{
    static std::function<void(const std::string&)> f;
    return f;
}

std::shared_ptr<LogSink>& sinkSlot()
{
    static std::shared_ptr<LogSink> s;
    return s;
}

} // namespace

void log(const char* format, ...)
{
    // Most lines fit on the stack; a longer one is formatted a second time
    // into a string of its exact length, so the text is never cut.
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    std::string line;
    if (n > 0) {
        // Room for the newline written after it, so a clean line is allocated
        // once.
        line.reserve(static_cast<size_t>(n) + 1);
        if (static_cast<size_t>(n) < sizeof(small)) {
            line.assign(small, static_cast<size_t>(n));
        } else {
            line.resize(static_cast<size_t>(n));
            std::vsnprintf(&line[0], line.size() + 1, format, again);
        }
    }
    va_end(again);
    StringUtils::escapeLogLine(line);

    // One write per line keeps lines of several threads whole.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    line.pop_back();

    std::function<void(const std::string&)> forward;
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard<std::mutex> lock(forwarderMutex());
        forward = forwarderSlot();
        sink = sinkSlot();
    }
    if (forward)
        forward(line);
    if (sink) {
        line += '\n';
        sink->logLine(line);
    }
}

void setLogForwarder(std::function<void(const std::string&)> forwarder)
{
    std::lock_guard<std::mutex> lock(forwarderMutex());
    forwarderSlot() = std::move(forwarder);
}

void setLogSink(std::shared_ptr<LogSink> sink)
{
    std::lock_guard<std::mutex> lock(forwarderMutex());
    sinkSlot() = std::move(sink);
}

void clearLogSink(const LogSink* sink)
{
    std::lock_guard<std::mutex> lock(forwarderMutex());
    if (sinkSlot().get() == sink)
        sinkSlot().reset();
}

} // namespace e2d
