#pragma once
// Base64 for the scripts: standard alphabet, "=" padding, no line breaks.
// Decoding is strict about where the data ends: it stops at the first "=" or
// at the first character outside the alphabet (a line break, a space), and
// ignores everything after it, unlike the engine's lenient decoder that skips
// such characters. Thread-safe (no state).

#include <string>

namespace e2d {

class DataBase64 {
public:
    DataBase64() = delete;

    static std::string EncodeData(const std::string& bytes);
    // A final group of 2 or 3 characters gives 1 or 2 bytes; one left-over
    // character gives nothing.
    static std::string DecodeData(const std::string& text);
};

} // namespace e2d
