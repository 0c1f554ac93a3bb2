#pragma once
// Block decryption of the encrypted script form (corrected block TEA, 32-bit
// little-endian words, 6 + 52/n cycles). The last plain word holds the plain
// length m, which must satisfy 4n - 7 <= m <= 4n - 4.

#include <cstddef>
#include <cstdint>

namespace e2d {

class Xxtea {
public:
    // A malloc'ed buffer of m + 1 bytes (the plain bytes and a 0) that the
    // caller frees, with *outLength = m; null and 0 when the length check
    // fails (wrong key, truncated or foreign data). Keys longer than 16
    // bytes use their first 16; shorter ones are padded with zero bytes.
    static unsigned char* decrypt(const unsigned char* data, std::size_t length, const unsigned char* key,
                                  std::size_t keyLength, std::size_t* outLength);
};

} // namespace e2d
