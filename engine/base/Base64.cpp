/*
 * Turns Base64 text into bytes in one pass over the input. base64DecodeToBuffer looks up each byte
 * in a table, gathers digits six bits at a time and writes three bytes for every four digits; the
 * first '=' ends the loop and settles the partial group. base64Decode allocates the buffer, runs
 * that decoder and frees the block again on an error. The table is a compile-time constant and the
 * rest is local, so calls share no state.
 */
#include "base/Base64.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace e2d {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0xFF marks a byte that is not a digit. Built at compile time so concurrent
// decoders never write shared state.
constexpr std::array<unsigned char, 256> makeBase64Values()
{
    std::array<unsigned char, 256> values{};
    for (auto& v : values)
        v = 0xFF;
    for (unsigned char i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    return values;
}

constexpr std::array<unsigned char, 256> kBase64Values = makeBase64Values();

} // namespace

int base64DecodeToBuffer(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength)
{
    unsigned int written = 0;
    unsigned long bits = 0;
    int pending = 0;
    unsigned int i = 0;
    for (; i < inLength; ++i) {
        unsigned char c = in[i];
        if (c == '=')
            break;
        unsigned char v = kBase64Values[c];
        if (v == 0xFF)
            continue;
        bits = (bits << 6) | v;
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    // Without a '=' the loop runs to the end, this branch is skipped and one to three leftover
    // digits are lost.
    if (i < inLength) { // stopped at '='
        switch (pending) {
        case 1:
            std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
            *outLength = written;
            return 1;
        case 2:
            // Two digits hold 12 bits, of which the upper 8 are the byte: "QQ==" gives 16 and 16,
            // so bits is 1040 and 1040 >> 4 is 65, 'A'.
            out[written++] = static_cast<unsigned char>(bits >> 4);
            break;
        // Three digits hold 18 bits: two bytes and two spare low bits.
        case 3:
            out[written++] = static_cast<unsigned char>(bits >> 10);
            out[written++] = static_cast<unsigned char>(bits >> 2);
            break;
        default:
            break;
        }
    }
    *outLength = written;
    return 0;
}

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    *out = static_cast<unsigned char*>(std::malloc(inLength / 4 * 3 + 1));
    // A failed allocation returns the same 0 as an empty input; only the null *out tells them
    // apart.
    if (!*out)
        return 0;
    unsigned int length = 0;
    if (base64DecodeToBuffer(in, inLength, *out, &length) != 0) {
        std::fputs("Base64Utils: error decoding", stdout);
        std::fflush(stdout);
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(length);
}

} // namespace e2d
