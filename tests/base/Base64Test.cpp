/*
 * Pins down how the Base64 decoder treats clean, broken and unusual input through both of its
 * entry points. Table rows go through decodeOrMark, which turns the allocated block into a string
 * and frees it, so the cases compare plain values. Separate tests cover decoding into a caller's
 * buffer, the empty input, and a 257-byte round trip against an encoder written out in the test.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Base64Case {
    std::string text;
    bool ok;
    std::string bytes;
};

std::string decodeOrMark(const std::string& text, bool& ok)
{
    unsigned char* out = nullptr;
    int n = e2d::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<unsigned int>(text.size()), &out);
    // Success is read from the pointer, not the length: an empty result still hands over a block,
    // so a length of 0 could not tell "" from a failure such as "T=".
    ok = out != nullptr;
    std::string result = out ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)) : "";
    std::free(out);
    return result;
}

} // namespace

TEST(Base64, DecodesTable)
{
    // T, W, F and u are the digits 19, 22, 5 and 46; their 24 bits split into 0x4D 0x61 0x6E,
    // "Man". Characters outside the alphabet are skipped, a NUL among them, and that row passes
    // the length 5 so the string does not end at the NUL.
    const Base64Case cases[] = {
        {"TWFu", true, "Man"},
        {"TWE=", true, "Ma"},
        {"TQ==", true, "M"},
        {"TW Fu", true, "Man"},
        {"TW\r\nFu\n", true, "Man"},
        {"TWFuTQ", true, "Man"}, // partial group dropped
        {"TQ==TWFu", true, "M"}, // nothing after the first '=' counts
        {std::string("TW\0Fu", 5), true, "Man"},
        {"", true, ""},
        {"=", true, ""},
        {"T=", false, ""}, // one digit before '=': incomplete
        {"TWFuT=", false, ""},
        {"////", true, "\xff\xff\xff"},
        {"AAAA", true, std::string(3, '\0')},
        {"*&^%", true, ""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        std::string got = decodeOrMark(c.text, ok);
        EXPECT_EQ(ok, c.ok) << "input '" << c.text << "'";
        EXPECT_EQ(got, c.bytes) << "input '" << c.text << "'";
    }
}

TEST(Base64, IncompleteGroupReportsBytesWrittenSoFar)
{
    const std::string text = "TWFuT=";
    unsigned char out[16];
    // A starting value the decoder would not produce here, so the 3 read back below proves that
    // the count is written on failure too.
    unsigned int n = 99;
    EXPECT_EQ(e2d::base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()), out, &n),
              1);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "Man");
}

TEST(Base64, EmptyInputStillHandsOverABlock)
{
    unsigned char* out = nullptr;
    EXPECT_EQ(e2d::base64Decode(reinterpret_cast<const unsigned char*>(""), 0, &out), 0);
    EXPECT_NE(out, nullptr);
    std::free(out);
}

TEST(Base64, DecodesEveryByteValue)
{
    // Encode 0..255 with a straightforward encoder and decode it back.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string raw;
    for (int i = 0; i < 256; ++i)
        raw.push_back(static_cast<char>(i));
    raw.push_back('x'); // 257 bytes: ends with one padded byte
    std::string text;
    for (size_t i = 0; i < raw.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(raw[i]) << 16;
        size_t n = std::min<size_t>(3, raw.size() - i);
        if (n > 1)
            v |= static_cast<unsigned char>(raw[i + 1]) << 8;
        if (n > 2)
            v |= static_cast<unsigned char>(raw[i + 2]);
        text.push_back(alphabet[(v >> 18) & 63]);
        text.push_back(alphabet[(v >> 12) & 63]);
        text.push_back(n > 1 ? alphabet[(v >> 6) & 63] : '=');
        text.push_back(n > 2 ? alphabet[v & 63] : '=');
        // i moves in steps of 3, so this holds after each 57 raw bytes, which are 19 groups or 76
        // digits: the text gets line breaks the decoder has to skip.
        if (i % 57 == 54)
            text.push_back('\n');
    }
    bool ok = false;
    EXPECT_EQ(decodeOrMark(text, ok), raw);
    EXPECT_TRUE(ok);
}
