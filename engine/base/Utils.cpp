/*
 * Reads the wall clock, as fractional seconds or as whole milliseconds.
 */
#include "base/Utils.h"

#include <sys/time.h>

namespace e2d {
namespace utils {

double gettime()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

std::int64_t getTimeInMilliseconds()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Widened before multiplying, so the product is formed in 64 bits; 1999 microseconds count as
    // 1 millisecond.
    return static_cast<std::int64_t>(tv.tv_sec) * 1000 + static_cast<std::int64_t>(tv.tv_usec) / 1000;
}

} // namespace utils
} // namespace e2d
