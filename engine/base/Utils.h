#pragma once
// Free helpers of the engine foundation: the lenient decimal reader and the
// wall clock. The scene-graph helpers of the same namespace (screen capture,
// finding children by name, sprites from Base64 images) are in
// "2d/core/Utils.h".

#include "math/DecimalText.h"

#include <cstdint>

namespace e2d {
namespace utils {

// Seconds of the wall clock (gettimeofday), with the microseconds as a
// fraction. Not monotonic: it follows changes of the system clock.
double gettime();

// Milliseconds of the wall clock: seconds × 1000 + microseconds / 1000.
std::int64_t getTimeInMilliseconds();

} // namespace utils
} // namespace e2d
