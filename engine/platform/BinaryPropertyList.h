#pragma once
// Reader of the binary property-list form ("bplist00"), with the same Value
// mapping as the XML reader. Every offset, count and reference is checked
// against the buffer; shared or cyclic references cannot blow up the work
// (nesting depth and the number of converted objects are bounded).

#include "base/Value.h"

#include <cstddef>
#include <string>

namespace e2d {

class BinaryPropertyList {
public:
    static bool isBinary(const char* bytes, size_t size);
    // False with the reason in error when the bytes are not a valid binary list.
    static bool parse(const unsigned char* bytes, size_t size, Value& root, std::string& error);

    // Most objects one parse converts (shared references count each time);
    // smaller inputs get a budget of a few conversions per byte.
    static constexpr size_t kMaxConvertedObjects = 1u << 20;
};

} // namespace e2d
