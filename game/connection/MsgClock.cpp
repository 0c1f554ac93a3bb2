/*
 * Supplies the process clock, taking wall time from gettimeofday and the frame interval from a
 * shared atomic.
 */
#include "connection/MsgClock.h"

#include <atomic>
#include <sys/time.h>

namespace e2d {

namespace {

std::atomic<double> s_msgClockInterval{0.025};

class SystemMsgClock final : public MsgClock {
public:
    double nowMs() override
    {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        // 12 s and 345,678 microseconds give 12,345.678. Wall time can jump when the system clock
        // is set.
        return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
    }
    double animationInterval() override { return s_msgClockInterval.load(); }
};

} // namespace

MsgClock& MsgClock::system()
{
    static SystemMsgClock clock;
    return clock;
}

void MsgClock::setAnimationInterval(double seconds)
{
    s_msgClockInterval.store(seconds);
}

} // namespace e2d
