/*
 * Checks the UTF-8 and UTF-32 helpers at the edges of their ranges, from single sequences up to
 * whole buffers. The converters take the addresses of the source and target pointers and move them
 * forward, so the tests compare the result code as well as where both pointers stopped. Strict and
 * lenient mode differ for surrogates in UTF-32 input, while an encoded surrogate in UTF-8 input is
 * refused in both.
 */
#include "base/UTFConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;

namespace {

// Takes ints so that character literals and hex bytes can stand in one list.
std::vector<unsigned char> utfBytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> out;
    for (int b : list)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

} // namespace

// The pairs are the two ends of each lead byte range. The length says nothing about legality: a
// stray continuation byte counts as 1, and 0xF8 and above still report 5 or 6 although such
// sequences are refused in the next test.
TEST(UTFConversion, SequenceLengthFollowsTheLeadByte)
{
    const struct {
        int lead;
        int length;
    } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                 {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c.length, getUTF8SequenceLength(static_cast<unsigned char>(c.lead))) << c.lead;
}

// Most rows sit on either side of a limit. E0 9F BF would decode to 0x7FF, which fits two bytes
// and is therefore overlong, while E0 A0 80 is 0x800, the first value that needs three. In the
// same way F4 90 80 80 would be 0x110000, one past the last code point.
TEST(UTFConversion, LegalityTable)
{
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool legal;
    } cases[] = {
        {"ascii", utfBytes({0x41}), true},
        {"stray continuation", utfBytes({0x80}), false},
        {"overlong NUL", utfBytes({0xC0, 0x80}), false},
        {"overlong C1", utfBytes({0xC1, 0xBF}), false},
        {"smallest two-byte", utfBytes({0xC2, 0x80}), true},
        {"largest two-byte", utfBytes({0xDF, 0xBF}), true},
        {"two-byte bad continuation", utfBytes({0xC3, 0x28}), false},
        {"overlong three-byte", utfBytes({0xE0, 0x9F, 0xBF}), false},
        {"smallest three-byte", utfBytes({0xE0, 0xA0, 0x80}), true},
        {"last before surrogates", utfBytes({0xED, 0x9F, 0xBF}), true},
        {"high surrogate", utfBytes({0xED, 0xA0, 0x80}), false},
        {"low surrogate", utfBytes({0xED, 0xBF, 0xBF}), false},
        {"U+FFFF", utfBytes({0xEF, 0xBF, 0xBF}), true},
        {"bad second of three", utfBytes({0xE2, 0x28, 0xA1}), false},
        {"bad third of three", utfBytes({0xE2, 0x82, 0x28}), false},
        {"overlong four-byte", utfBytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {"smallest four-byte", utfBytes({0xF0, 0x90, 0x80, 0x80}), true},
        {"U+10FFFF", utfBytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {"past U+10FFFF", utfBytes({0xF4, 0x90, 0x80, 0x80}), false},
        {"F5 lead", utfBytes({0xF5, 0x80, 0x80, 0x80}), false},
        {"bad fourth", utfBytes({0xF0, 0x9F, 0x98, 0x28}), false},
        {"five-byte form", utfBytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false},
        {"lead announces three, given two", utfBytes({0xE0, 0xA0}), false},
    };
    // The number of bytes present is passed as the length, so {0xE0, 0xA0} is judged as two bytes
    // although its lead announces three.
    for (const auto& c : cases)
        EXPECT_EQ(c.legal, isLegalUTF8Sequence(c.bytes.data(), static_cast<int>(c.bytes.size()))) << c.name;
}

TEST(UTFConversion, Utf8ToUtf32StopsWithTheRightCodeAndPointers)
{
    // Target exhausted: the source stays at the character that did not fit.
    {
        const auto in = utfBytes({'a', 0xC3, 0xA9});
        // One slot, which 'a' fills, so the two-byte character after it finds no room.
        char32_t out[1] = {};
        const unsigned char* s = in.data();
        char32_t* t = out;
        EXPECT_EQ(targetExhausted, convertUTF8ToUTF32(&s, in.data() + in.size(), &t, out + 1, strictConversion));
        // The source points at 0xC3, the start of the sequence, so a caller can go on from there
        // with a fresh target.
        EXPECT_EQ(in.data() + 1, s);
        EXPECT_EQ(out + 1, t);
        EXPECT_EQ(U'a', out[0]);
    }
    // Source exhausted: the input ends inside a sequence.
    {
        // 0xE2 announces three bytes and two are left.
        const auto in = utfBytes({'a', 0xE2, 0x82});
        char32_t out[4] = {};
        const unsigned char* s = in.data();
        char32_t* t = out;
        EXPECT_EQ(sourceExhausted, convertUTF8ToUTF32(&s, in.data() + in.size(), &t, out + 4, strictConversion));
        // The source stays on the lead byte instead of the end, so the unfinished sequence can be
        // retried once more input is there.
        EXPECT_EQ(in.data() + 1, s);
        EXPECT_EQ(out + 1, t);
    }
    // Illegal: stops at the offending lead byte in either mode.
    for (ConversionFlags flags : {strictConversion, lenientConversion}) {
        // ED A0 80 would decode to the surrogate U+D800. The 'b' behind it must not be reached,
        // even in lenient mode.
        const auto in = utfBytes({'a', 0xED, 0xA0, 0x80, 'b'});
        char32_t out[8] = {};
        const unsigned char* s = in.data();
        char32_t* t = out;
        EXPECT_EQ(sourceIllegal, convertUTF8ToUTF32(&s, in.data() + in.size(), &t, out + 8, flags));
        EXPECT_EQ(in.data() + 1, s);
        EXPECT_EQ(out + 1, t);
    }
}

TEST(UTFConversion, Utf32ToUtf8HandlesSurrogatesAndOutOfRange)
{
    // Strict: a surrogate stops the conversion at it.
    {
        const char32_t in[] = {U'a', 0xD800, U'b'};
        unsigned char out[16] = {};
        const char32_t* s = in;
        unsigned char* t = out;
        EXPECT_EQ(sourceIllegal, convertUTF32ToUTF8(&s, in + 3, &t, out + 16, strictConversion));
        // The source rests on the surrogate itself, and the output holds just the 'a'.
        EXPECT_EQ(in + 1, s);
        EXPECT_EQ(out + 1, t);
    }
    // Lenient: the surrogate becomes U+FFFD and conversion goes on.
    {
        const char32_t in[] = {0xDC00, U'b'};
        unsigned char out[16] = {};
        const char32_t* s = in;
        unsigned char* t = out;
        EXPECT_EQ(conversionOK, convertUTF32ToUTF8(&s, in + 2, &t, out + 16, lenientConversion));
        // The literal is split because a hex escape takes in as many hex digits as follow, and 'b'
        // is one.
        EXPECT_EQ(std::string("\xEF\xBF\xBD"
                              "b"),
                  std::string(reinterpret_cast<char*>(out), t - out));
    }
    // Past U+10FFFF: written as U+FFFD, reported illegal, the rest still converted.
    {
        const char32_t in[] = {0x110000, U'z'};
        unsigned char out[16] = {};
        const char32_t* s = in;
        unsigned char* t = out;
        // Here sourceIllegal doesn't mean that the conversion stopped: the 'z' after the bad value
        // is in the output. This differs from the strict surrogate case above, which returns the
        // same code.
        EXPECT_EQ(sourceIllegal, convertUTF32ToUTF8(&s, in + 2, &t, out + 16, strictConversion));
        EXPECT_EQ(std::string("\xEF\xBF\xBD"
                              "z"),
                  std::string(reinterpret_cast<char*>(out), t - out));
    }
    // Target exhausted: nothing of the character that does not fit is written.
    {
        const char32_t in[] = {U'a', 0x20AC};
        // 'a' takes one byte and U+20AC needs three, but two are left. The 0x55 fill shows whether
        // part of the character was written.
        unsigned char out[3] = {0, 0x55, 0x55};
        const char32_t* s = in;
        unsigned char* t = out;
        EXPECT_EQ(targetExhausted, convertUTF32ToUTF8(&s, in + 2, &t, out + 3, strictConversion));
        EXPECT_EQ(in + 1, s);
        EXPECT_EQ(out + 1, t);
        EXPECT_EQ(0x55, out[1]);
    }
}

// Malformed text gives 0 and not the count up to the fault: "abc\xC3" yields 0, not 3. A result of
// 0 therefore also stands for empty text and for a null pointer, and a caller who must tell these
// apart has to look at the input.
TEST(UTFConversion, CountsCharactersOfWellFormedTextOnly)
{
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"abc\xC3\xA9", 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
        {"\xF0\x9F\x98\x80!", 2},
        {"abc\xC3", 0},
        {"a\xC0\x80", 0},
        {"\xED\xA0\x80", 0},
        {"\xF4\x90\x80\x80", 0},
        {"a\x80", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.count, countUTF8Characters(c.text)) << c.text;
    EXPECT_EQ(0u, countUTF8Characters(nullptr));
}
