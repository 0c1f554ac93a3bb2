#pragma once
// One input of the decode fuzzer: two bytes pick a message of the game schema
// (big-endian index, wrapped), the rest is its body. The codec must accept
// exactly what the runtime's own parser accepts, and whatever decodes must
// encode again and come back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

struct ProtocolDecodeOutcome {
    bool decoded = false;
    std::string problem; // non-empty: the codec broke a promise
};

ProtocolDecodeOutcome runProtocolDecodeInput(const uint8_t* data, size_t size);
