#pragma once
// Property lists to and from Value trees: XML read and written, the binary
// form (BinaryPropertyList) read.
//
// Reading: dict -> MAP, array -> VECTOR, string -> STRING, real -> DOUBLE,
// true/false -> BOOLEAN, date, data and unknown elements -> NONE. An integer
// that fits 32 bits is INTEGER (UNSIGNED above INT_MAX); a wider one, which
// Value has no tag for, is DOUBLE while a double holds it exactly and
// otherwise STRING with all its digits, so no digit is ever lost.
// Writing: the inverse, with FLOAT written as a real; NONE, INT_KEY_MAP and
// text holding a NUL byte cannot be stored and fail the whole serialize.
// Keys are written sorted. The file writers of FileUtils drop the NONE
// entries of a map (and of every container under it) first, so a NONE fails
// a file write only inside a vector written as the top-level object.

#include "base/Value.h"

#include <cstddef>
#include <string>

namespace e2d {

class PropertyList {
public:
    // The root object (a MAP or VECTOR value, or any other element) into root.
    // False, with a logged reason naming source, when the bytes are not a property list.
    static bool parse(const char* bytes, size_t size, Value& root, const std::string& source = "<memory>");
    static bool serialize(const Value& root, std::string& out);

    // Deepest nesting of containers a parse accepts, in either form. It
    // stays below the XML parser's own element depth limit (about 96
    // containers inside <plist>), so this is the one limit that applies.
    static constexpr int kMaxDepth = 64;
};

} // namespace e2d
