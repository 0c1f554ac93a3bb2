/*
 * Builds encrypted script data for tests with the XXTEA block cipher. Text and key are packed into
 * little-endian 32-bit words, the words are mixed in place over several rounds, and the result is
 * unpacked to bytes in the same order. signedScript puts the sign, unencrypted, in front.
 */
#include "support/ScriptCipher.h"

#include <cstdint>
#include <vector>

namespace e2d::test {

std::string referenceEncrypt(const std::string& plain, const std::string& key)
{
    // Five plain bytes give (5 + 3) / 4 + 1 = 3 words: two of data and one for the length, so 12
    // bytes come out.
    std::vector<std::uint32_t> v((plain.size() + 3) / 4 + 1, 0);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        v[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(plain[i])) << (8 * (i % 4));
    }
    v.back() = static_cast<std::uint32_t>(plain.size());
    std::uint32_t k[4] = {};
    // Key bytes after the sixteenth are ignored, and a shorter key is filled up with zeros.
    for (std::size_t i = 0; i < key.size() && i < 16; ++i) {
        k[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));
    }
    const std::size_t n = v.size();
    // Shorter inputs get more rounds: 3 words give 6 + 52 / 3 = 23.
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    std::uint32_t y;
    // Captures by reference, so each call sees the current y, z and sum; y and z must be set
    // before it is called.
    auto mx = [&](std::size_t p, std::uint32_t e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    };
    while (rounds-- > 0) {
        sum += 0x9E3779B9u;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mx(p, e);
        }
        // The last word's right-hand neighbour is the first word, already changed in this round. p
        // is n - 1 here, left over from the loop.
        y = v[0];
        z = v[n - 1] += mx(p, e);
    }
    std::string out;
    for (std::uint32_t w : v) {
        for (int b = 0; b < 4; ++b) {
            out += static_cast<char>((w >> (8 * b)) & 0xFF);
        }
    }
    return out;
}

std::string signedScript(const std::string& plain, const std::string& key, const std::string& sign)
{
    return sign + referenceEncrypt(plain, key);
}

} // namespace e2d::test
