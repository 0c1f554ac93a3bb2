#pragma once
// The engine's one lenient decimal reader, shared by values, geometry text
// and the script layer, so a number written as text reads back the same
// everywhere whatever the C library's rounding of long fractions.

namespace e2d {
namespace utils {

// 0.0 for null. Reads at most the first 255 characters; when a '.' stands at
// index 247 or earlier, everything from 8 characters after it is dropped
// (at most 7 fraction digits are kept). Then the C library's atof: text
// that is not a number reads as 0. Locale-proof only in the "C" locale,
// which the engine never changes.
double atof(const char* text);

} // namespace utils
} // namespace e2d
