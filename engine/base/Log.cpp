#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace e2d {

namespace {

// Guards the forwarder slot only; never held while formatting.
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
}

void setLogForwarder(std::function<void(const std::string&)> forwarder)
{
    std::lock_guard<std::mutex> lock(forwarderMutex());
    forwarderSlot() = std::move(forwarder);
}

} // namespace e2d
