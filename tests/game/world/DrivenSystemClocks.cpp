#include "game/world/DrivenSystemClocks.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

// This program's own definitions of clock_gettime and gettimeofday come
// before the C library's for every caller in the process (the standard
// library's clocks included); on threads without a driven instance they
// pass straight through to the C library's.

namespace {

thread_local e2d::test::DrivenSystemClocks* t_driven = nullptr;

using ClockGettime = int (*)(clockid_t, timespec*);
using Gettimeofday = int (*)(timeval*, void*);

int systemClockGettime(clockid_t id, timespec* out)
{
    static const auto next = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (next)
        return next(id, out);
    return static_cast<int>(syscall(SYS_clock_gettime, id, out));
}

int systemGettimeofday(timeval* out, void* zone)
{
    static const auto next = reinterpret_cast<Gettimeofday>(dlsym(RTLD_NEXT, "gettimeofday"));
    if (next)
        return next(out, zone);
    return static_cast<int>(syscall(SYS_gettimeofday, out, zone));
}

int64_t systemNs(clockid_t id)
{
    timespec now{};
    systemClockGettime(id, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool isSteady(clockid_t id)
{
    return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE || id == CLOCK_BOOTTIME;
}

bool isWall(clockid_t id)
{
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_TAI;
}

// Floors, so that a clock set before 1970 still reads as a valid time.
timespec toTimespec(int64_t ns)
{
    int64_t seconds = ns / 1000000000;
    int64_t rest = ns % 1000000000;
    if (rest < 0) {
        rest += 1000000000;
        --seconds;
    }
    timespec out{};
    out.tv_sec = static_cast<time_t>(seconds);
    out.tv_nsec = static_cast<long>(rest);
    return out;
}

} // namespace

extern "C" int clock_gettime(clockid_t id, timespec* out) noexcept
{
    if (t_driven && isSteady(id)) {
        *out = toTimespec(t_driven->readSteadyNs());
        return 0;
    }
    if (t_driven && isWall(id)) {
        *out = toTimespec(t_driven->readWallNs());
        return 0;
    }
    return systemClockGettime(id, out);
}

extern "C" int gettimeofday(timeval* out, void* zone) noexcept
{
    if (!t_driven)
        return systemGettimeofday(out, zone);
    const timespec now = toTimespec(t_driven->readWallNs());
    out->tv_sec = now.tv_sec;
    out->tv_usec = static_cast<suseconds_t>(now.tv_nsec / 1000);
    return 0;
}

namespace e2d::test {

DrivenSystemClocks::DrivenSystemClocks() : _steadyNs(systemNs(CLOCK_MONOTONIC)), _wallNs(systemNs(CLOCK_REALTIME))
{
    t_driven = this;
}

DrivenSystemClocks::~DrivenSystemClocks()
{
    t_driven = nullptr;
}

int64_t DrivenSystemClocks::readSteadyNs()
{
    const int64_t now = _steadyNs;
    _steadyNs += _steadyStepNs;
    return now;
}

int64_t DrivenSystemClocks::readWallNs()
{
    const int64_t now = _wallNs;
    _wallNs += _wallStepNs;
    return now;
}

} // namespace e2d::test
