#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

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
    // Start with 16 KiB and grow until the text fits.
    std::vector<char> buffer(16384);
    for (;;) {
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n < 0) {
            buffer[0] = '\0';
            break;
        }
        if (static_cast<size_t>(n) < buffer.size())
            break;
        buffer.resize(static_cast<size_t>(n) + 1);
    }
    std::string line(buffer.data());
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);

    std::function<void(const std::string&)> forward;
    {
        std::lock_guard<std::mutex> lock(forwarderMutex());
        forward = forwarderSlot();
    }
    if (forward)
        forward(line);

    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard<std::mutex> lock(forwarderMutex());
        sink = sinkSlot();
    }
    if (sink)
        sink->logLine(line + "\n");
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
