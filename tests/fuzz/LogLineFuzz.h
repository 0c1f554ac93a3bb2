#pragma once
// The log's escaping of a line on arbitrary bytes: what it must hold for any
// input, checked by the fuzzer and by the corpus replay.

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every property held, else what broke.
std::string runLogLineInput(const uint8_t* data, size_t size);
