/*
 * Turns an encrypted byte block back into plain bytes. The input is packed into 32-bit words, the
 * words are decrypted in place as one block, and the last of them is then checked as the plain
 * length before any output is allocated.
 */
#include "scripting/lua-bindings/runtime/Xxtea.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace e2d {

namespace {

constexpr std::uint32_t kXxteaDelta = 0x9E3779B9u;

// Bytes past the end count as zero: a tail of 0x34, 0x12 gives 0x1234.
std::uint32_t readWordLE(const unsigned char* p, std::size_t available)
{
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4 && i < available; ++i) {
        w |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    }
    return w;
}

// Undoes the rounds from last to first, so sum starts at its final value and counts down. Two
// words take 6 + 26 = 32 rounds, more than 52 take 6. A single word has no neighbour to mix with
// and stays as it is.
void decryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t* k)
{
    if (n < 2) {
        return;
    }
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = rounds * kXxteaDelta;
    std::uint32_t y = v[0];
    std::uint32_t z;
    while (rounds-- > 0) {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
        z = v[n - 1];
        // p has reached 0 here, and the key index relies on it.
        y = v[0] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        sum -= kXxteaDelta;
    }
}

} // namespace

unsigned char* Xxtea::decrypt(const unsigned char* data, std::size_t length, const unsigned char* key,
                              std::size_t keyLength, std::size_t* outLength)
{
    if (outLength) {
        *outLength = 0;
    }
    // The upper limit keeps the 32-bit length sums below from overflowing.
    if (!data || length == 0 || length > 0xFFFFFFF0u) {
        return nullptr;
    }
    const std::size_t n = (length + 3) / 4;
    std::vector<std::uint32_t> words(n);
    for (std::size_t i = 0; i < n; ++i) {
        words[i] = readWordLE(data + 4 * i, length - 4 * i);
    }
    unsigned char keyBytes[16] = {};
    if (key) {
        std::memcpy(keyBytes, key, keyLength < 16 ? keyLength : 16);
    }
    std::uint32_t k[4];
    for (int i = 0; i < 4; ++i) {
        k[i] = readWordLE(keyBytes + 4 * i, 4);
    }
    decryptWords(words.data(), n, k);

    const std::uint32_t m = words[n - 1];
    // Three words allow lengths 5 to 8.
    const std::uint32_t upper = static_cast<std::uint32_t>(4 * n - 4);
    const std::uint32_t lower = static_cast<std::uint32_t>(4 * n - 7); // wraps for n == 1: no m fits
    if (m < lower || m > upper) {
        return nullptr;
    }
    unsigned char* out = static_cast<unsigned char*>(std::malloc(m + 1));
    if (!out) {
        return nullptr;
    }
    // Shifting gives the same bytes on a host of either byte order: byte 5 is words[1] >> 8.
    for (std::uint32_t i = 0; i < m; ++i) {
        out[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    }
    out[m] = 0;
    if (outLength) {
        *outLength = m;
    }
    return out;
}

} // namespace e2d
