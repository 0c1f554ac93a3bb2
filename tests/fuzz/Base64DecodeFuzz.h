#pragma once
// The scripts' Base64 decoder on arbitrary text: what it must hold for any
// input, checked by the fuzzer and by the corpus replay.

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every property held, else what broke.
std::string runBase64DecodeInput(const uint8_t* data, size_t size);
