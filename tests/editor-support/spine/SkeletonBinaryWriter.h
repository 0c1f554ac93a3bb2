#pragma once
// Writes the binary form of a skeleton from its JSON form, for the tests,
// the fuzz corpus and the benchmark: the same skeleton in both forms.

#include <string>

namespace e2d::test::skeletons {

// The binary bytes of the skeleton JSON text; empty when the text is not a
// skeleton this writer understands (names it does not know, bad JSON).
std::string skeletonBinary(const std::string& json);

} // namespace e2d::test::skeletons
