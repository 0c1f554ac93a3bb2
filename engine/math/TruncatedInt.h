#pragma once
// The integer a floating-point value truncates to (toward zero), clamped to
// the range of Int; NaN gives 0. A plain conversion of a value outside that
// range is undefined behaviour, and eased or interpolated values read from
// files can be anything.

#include <cmath>
#include <limits>
#include <type_traits>

namespace e2d {

template <typename Int = int> Int truncatedInt(double value)
{
    static_assert(std::is_integral_v<Int> && sizeof(Int) <= 8, "an integer type of at most 64 bits");
    if (std::isnan(value))
        return 0;
    // The smallest value is exact as a double; the largest is exact, or for
    // 64-bit types rounds up to the next power of two, so ">=" sends what
    // does not fit (and nothing that does, but the largest value itself) there.
    constexpr double highest = static_cast<double>(std::numeric_limits<Int>::max());
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    if (value >= highest)
        return std::numeric_limits<Int>::max();
    if (value <= lowest)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

} // namespace e2d
