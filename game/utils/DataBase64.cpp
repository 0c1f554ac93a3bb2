/*
 * Converts bytes to Base64 text and back, using one alphabet and a decode table built from it at
 * compile time. Both directions work through a 24-bit group that holds three bytes or four 6-bit
 * values. Decoding reports no errors: it stops at the first character outside the alphabet and
 * returns what it has so far.
 */
#include "utils/DataBase64.h"

#include <array>
#include <cstdint>

namespace e2d {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character -> 6-bit value, -1 for everything outside the alphabet ("=" too).
constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

} // namespace

std::string DataBase64::EncodeData(const std::string& bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The single byte 0x4D gives the group 0x4D0000, so the indexes are 19 and 16 and the text
        // is "TQ==".
        uint32_t group = uint32_t{in[i]} << 16;
        if (rest == 2) {
            group |= uint32_t{in[i + 1]} << 8;
        }
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DataBase64::DecodeData(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        // Without the cast, a byte above 127 could become a negative index where char is signed.
        const int value = kDecode[static_cast<unsigned char>(c)];
        if (value < 0) {
            break;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Missing characters of the last group count as zero bits.
    if (count >= 2) {
        // For "TQ==" count is 2 and group 0x4D0; shifting by 12 gives 0x4D0000 and so the byte
        // 0x4D. A single leftover character holds only six bits and is dropped.
        group <<= 6 * (4 - count);
        out += static_cast<char>((group >> 16) & 0xFF);
        if (count == 3) {
            out += static_cast<char>((group >> 8) & 0xFF);
        }
    }
    return out;
}

} // namespace e2d
