/*
 * Pins the text helpers down with tables of inputs and expected results: formatting, UTF-8 and
 * UTF-32 conversion, character classes, an editable UTF-8 string, and escaping for the log. The
 * converters refuse ill-formed text as a whole, while the log helpers keep it and spell out the
 * bad bytes. forLog prepares one value and escapes its newlines and backslashes too; escapeLogLine
 * works in place on a finished line and leaves both backslashes and continuation newlines alone,
 * so forLog's output passes through it unchanged. The last test feeds random bytes to
 * escapeLogLine and uses UTF8ToUTF32 to judge the outcome.
 */
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace e2d;

TEST(StringUtils, FormatWritesPrintfStyle)
{
    EXPECT_EQ("7-seven-0.50", StringUtils::format("%d-%s-%.2f", 7, "seven", 0.5));
    EXPECT_EQ("", StringUtils::format("%s", ""));
}

TEST(StringUtils, FormatCutsOutputAtTheBufferLimit)
{
    // One byte of the buffer goes to the terminator. Text of 102399 bytes comes out whole; 102400
    // and 307197 bytes both come out as the first 102399.
    const std::size_t limit = StringUtils::kFormatBufferSize - 1;
    ASSERT_EQ(102399u, limit);
    const struct {
        std::size_t inputLength;
        std::size_t outputLength;
    } cases[] = {{limit - 1, limit - 1}, {limit, limit}, {limit + 1, limit}, {3 * limit, limit}};
    for (const auto& c : cases) {
        std::string text(c.inputLength, 'x');
        // Marks every 97th byte with a changing letter: 'a' at 0, 't' at 97 (97 % 26 is 19), 'm'
        // at 194. In a run of plain x, output that was shifted or repeated would still compare
        // equal.
        for (std::size_t i = 0; i < text.size(); i += 97)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string out = StringUtils::format("%s", text.c_str());
        EXPECT_EQ(c.outputLength, out.size()) << c.inputLength;
        EXPECT_EQ(text.substr(0, c.outputLength), out);
    }
}

TEST(StringUtils, Utf8ToUtf32Table)
{
    // For a two-byte form, 0xC3 gives 3 and 0xA9 gives 0x29, so the character is 3 * 64 + 0x29 =
    // 0xE9. The NUL row passes its length, since a plain literal would end at the NUL. F4 90 80 80
    // would be 0x110000, one past the largest code point. On rows that fail, the utf32 column is
    // not used.
    const struct {
        const char* name;
        std::string utf8;
        bool ok;
        std::u32string utf32;
    } cases[] = {
        {"empty", "", true, U""},
        {"ascii", "abc", true, U"abc"},
        {"two-byte", "a\xC3\xA9", true, {U'a', 0xE9}},
        {"three-byte", "\xE2\x82\xAC", true, {0x20AC}},
        {"four-byte", "\xF0\x9F\x98\x80", true, {0x1F600}},
        {"largest", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
        {"embedded NUL", std::string("a\0b", 3), true, {U'a', 0, U'b'}},
        {"overlong", "\xC0\x80", false, U""},
        {"overlong three-byte slash", "\xE0\x80\xAF", false, U""},
        {"surrogate", "\xED\xA0\x80", false, U""},
        {"truncated two-byte", "a\xC3", false, U""},
        {"truncated four-byte", "\xF0\x9F\x98", false, U""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, U""},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false, U""},
        {"stray continuation", "ab\x80", false, U""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a failed conversion leaves the output alone: "ab\x80"
        // must not leave the decoded "ab" behind.
        std::u32string out = U"untouched";
        EXPECT_EQ(c.ok, StringUtils::UTF8ToUTF32(c.utf8, out)) << c.name;
        EXPECT_EQ(c.ok ? c.utf32 : U"untouched", out) << c.name;
    }
}

TEST(StringUtils, Utf32ToUtf8Table)
{
    // A NUL becomes a single zero byte, not the overlong C0 80 that the other direction refuses.
    // Surrogates fail alone and after a good character alike, and again the failing rows do not
    // use their last column.
    const struct {
        const char* name;
        std::u32string utf32;
        bool ok;
        std::string utf8;
    } cases[] = {
        {"empty", U"", true, ""},
        {"ascii", U"A", true, "A"},
        {"two-byte", {0xE9}, true, "\xC3\xA9"},
        {"three-byte", {0x20AC}, true, "\xE2\x82\xAC"},
        {"largest", {0x10FFFF}, true, "\xF4\x8F\xBF\xBF"},
        {"NUL", {0}, true, std::string(1, '\0')},
        {"high surrogate", {U'a', 0xD800}, false, ""},
        {"low surrogate", {0xDFFF}, false, ""},
        {"past U+10FFFF", {0x110000}, false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(c.ok, StringUtils::UTF32ToUTF8(c.utf32, out)) << c.name;
        EXPECT_EQ(c.ok ? c.utf8 : "untouched", out) << c.name;
    }
}

TEST(StringUtils, CharacterCountStopsAtNulAndRejectsIllFormedText)
{
    // Five bytes but four characters, as C3 A9 counts once.
    EXPECT_EQ(4, StringUtils::getCharacterCountInUTF8String("abc\xC3\xA9"));
    // A broken tail spoils the whole text: the result is 0, not the 3 letters before it.
    EXPECT_EQ(0, StringUtils::getCharacterCountInUTF8String("abc\xC3"));
    EXPECT_EQ(0, StringUtils::getCharacterCountInUTF8String("\xC0\x80"));
    EXPECT_EQ(0, StringUtils::getCharacterCountInUTF8String("\xED\xA0\x80"));
    EXPECT_EQ(0, StringUtils::getCharacterCountInUTF8String(""));
    // Counting ends at the NUL, so "cd" is not reached; UTF8ToUTF32 carries a NUL through instead.
    EXPECT_EQ(2, StringUtils::getCharacterCountInUTF8String(std::string("ab\0cd", 5)));
}

TEST(StringUtils, SpaceAndCjkClassification)
{
    // Most rows sit on the two sides of a range's edge: 0x09 to 0x0D are spaces, 0x08 and 0x0E are
    // not. 0x3000 is both a space and CJK, so the classes may overlap. The CJK test also takes
    // emoji such as 0x1F600, up to 0x1F682.
    const struct {
        char32_t c;
        bool space;
        bool cjk;
    } cases[] = {
        {0x08, false, false},   {0x09, true, false},     {0x0D, true, false},    {0x0E, false, false},
        {0x20, true, false},    {0x85, true, false},     {0xA0, true, false},    {0x1680, true, false},
        {0x2000, true, false},  {0x200A, true, false},   {0x200B, false, false}, {0x2028, true, false},
        {0x2029, true, false},  {0x202F, true, false},   {0x205F, true, false},  {0x3000, true, true},
        {0x41, false, false},   {0x2E7F, false, false},  {0x2E80, false, true},  {0x2FDF, false, true},
        {0x2FE0, false, false}, {0x2FF0, false, true},   {0x3042, false, true},  {0x9FBF, false, true},
        {0x9FC0, false, false}, {0xAC00, false, true},   {0xD7AF, false, true},  {0xD7B0, false, false},
        {0xF900, false, true},  {0xFAFF, false, true},   {0xFE30, false, true},  {0xFE4F, false, true},
        {0xFE50, false, false}, {0x1F003, false, false}, {0x1F004, false, true}, {0x1F600, false, true},
        {0x1F682, false, true}, {0x1F683, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.space, StringUtils::isUnicodeSpace(c.c)) << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(c.cjk, StringUtils::isCJKUnicode(c.c)) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(StringUtils, HexDigitValues)
{
    // The characters just outside each range catch comparisons that are off by one: '/' and ':'
    // around the digits, '@' before 'A', '`' before 'a'. '\xff' is negative where char is signed,
    // which would break a table indexed by the bare char.
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'g', -1},
                 {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}, {'\xff', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::hexDigitValue(c.c), c.value) << static_cast<int>(c.c);
}

TEST(StringUtils, StringUtf8EditsWholeCharacters)
{
    // Six bytes, three characters; the positions below count characters.
    StringUtils::StringUTF8 s("a\xC3\xA9\xE6\x97\xA5");
    ASSERT_EQ(3u, s.length());
    EXPECT_EQ("\xC3\xA9", s.getString()[1]);

    // Inserting at the length appends, so 3 is a valid position here.
    EXPECT_TRUE(s.insert(3, "z"));
    EXPECT_EQ("a\xC3\xA9\xE6\x97\xA5z", s.getAsCharSequence());
    EXPECT_TRUE(s.insert(0, "\xF0\x9F\x98\x80"));
    EXPECT_EQ(5u, s.length());
    EXPECT_FALSE(s.insert(6, "x"));
    // Ill-formed text is refused whole: the good "ok" does not go in either.
    EXPECT_FALSE(s.insert(1, "ok\xC3"));
    EXPECT_EQ(5u, s.length());

    // With five characters, 5 is a valid place to insert but holds nothing to delete. Index 2
    // below is the two-byte character, which goes as one.
    EXPECT_FALSE(s.deleteChar(5));
    EXPECT_TRUE(s.deleteChar(2));
    // The literal is split because 'a' is a hex digit and would be read as part of the \x80
    // escape.
    EXPECT_EQ("\xF0\x9F\x98\x80"
              "a\xE6\x97\xA5z",
              s.getAsCharSequence());

    // Unlike a refused insert, a replace with ill-formed text does not keep the old content: the
    // string ends up empty.
    s.replace("ab\xED\xA0\x80"
              "cd");
    EXPECT_EQ(0u, s.length());
    s.replace(std::string("xy\0z", 4));
    EXPECT_EQ("xy", s.getAsCharSequence());
    s.replace("");
    EXPECT_EQ(0u, s.length());
}

TEST(StringUtilsTest, ForLogEscapesControlBytesAndCutsLongText)
{
    const struct {
        std::string text;
        std::size_t limit;
        std::string logged;
    } cases[] = {
        {"plain text", 256, "plain text"},
        {"two\nlines\r\tand \x1b[31mred", 256, "two\\nlines\\r\\tand \\x1b[31mred"},
        {std::string("nul\0byte\x7f", 9), 256, "nul\\x00byte\\x7f"},
        {"back\\slash", 256, "back\\\\slash"},
        {"0123456789", 4, "0123... (10 bytes)"},
        // Not inside a character: "\xc3\xa9" is one.
        {"ab\xc3\xa9"
         "cd",
         3, "ab... (6 bytes)"},
        {"", 0, ""},
        // C1 controls are characters a terminal may obey: escaped.
        {"csi\xc2\x9b"
         "31m and \xc2\x85next",
         256, "csi\\u009b31m and \\u0085next"},
        {"no-break\xc2\xa0space \xe2\x82\xac \xf0\x9f\x98\x80", 256,
         "no-break\xc2\xa0space \xe2\x82\xac \xf0\x9f\x98\x80"},
        // Bytes that are no UTF-8 pass as their values, never raw.
        {"raw \x9b"
         "31m",
         256, "raw \\x9b31m"},
        {"lead \xc3 alone", 256, "lead \\xc3 alone"},
        {"overlong \xc0\xaf", 256, "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", 256, "surrogate \\xed\\xa0\\x80"},
        {"past the range \xf4\x90\x80\x80", 256, "past the range \\xf4\\x90\\x80\\x80"},
        {"\xff\xfe", 256, "\\xff\\xfe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e2d::StringUtils::forLog(c.text, c.limit), c.logged) << c.logged;
    // Uses the default limit of 256: 256 letters and a 19-byte note make 275.
    EXPECT_EQ(e2d::StringUtils::forLog(std::string(1 << 20, 'x')).size(),
              256u + std::string("... (1048576 bytes)").size());
}

// A clean line is only scanned: the same buffer, unchanged.
TEST(StringUtilsTest, EscapeLogLineLeavesACleanLineInPlace)
{
    // The last entry holds the escapes forLog wrote for an ESC, a newline, a stray byte and a
    // backslash. It counts as clean only because escapeLogLine does not double backslashes.
    const std::string clean[] = {
        "",
        "plain",
        "tab\tand \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
        "a\n\tcontinued",
        "a last newline\n",
        e2d::StringUtils::forLog("\x1b\n\xff\\"),
    };
    for (const std::string& text : clean) {
        std::string line = std::string(64, 'x') + text; // past any short-string buffer
        // Equal text could still sit in a new buffer; comparing the address rules out a copy.
        const char* before = line.data();
        EXPECT_FALSE(e2d::StringUtils::escapeLogLine(line)) << text;
        EXPECT_EQ(line.data(), before) << text;
        EXPECT_EQ(line, std::string(64, 'x') + text);
    }
    std::string dirty = "bell\x07";
    EXPECT_TRUE(e2d::StringUtils::escapeLogLine(dirty));
    EXPECT_EQ(dirty, "bell\\x07");
}

// Whatever the bytes, the escaped line is well-formed UTF-8 holding no
// control but a tab and a newline followed by one (or ending the line), and
// escaping it again changes nothing.
TEST(StringUtilsTest, EscapeLogLineOfAnyBytesIsSafeAndStable)
{
    // A fixed seed makes each run try the same lines, so a failure can be repeated.
    std::mt19937 random(80);
    // Random bytes alone would seldom form a whole multi-byte character or a newline followed by a
    // tab; these pieces make such neighbours common.
    const std::string pieces[] = {"\n", "\t", "\r", "\x1b", "\xc2\x9b", "\xc3\xa9", "\xf0\x9f\x98\x80", "\\", "a"};
    for (int round = 0; round < 2000; ++round) {
        std::string line;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) {
            if (random() % 2)
                line += static_cast<char>(random() % 256);
            else
                line += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        }
        std::string escaped = line;
        e2d::StringUtils::escapeLogLine(escaped);
        std::u32string codePoints;
        // Decoding is strict, so success proves the line well-formed; it also makes the checks
        // below see characters, where a continuation byte such as 0x9b cannot be mistaken for a
        // control.
        ASSERT_TRUE(e2d::StringUtils::UTF8ToUTF32(escaped, codePoints)) << escaped;
        for (std::size_t i = 0; i < codePoints.size(); ++i) {
            const char32_t c = codePoints[i];
            if (c == '\n')
                EXPECT_TRUE(i + 1 == codePoints.size() || codePoints[i + 1] == '\t') << escaped;
            else
                EXPECT_FALSE(c < 0x20 && c != '\t') << escaped;
            EXPECT_FALSE(c == 0x7f || (c >= 0x80 && c <= 0x9f)) << escaped;
        }
        std::string again = escaped;
        // A second pass must find nothing to do. If backslashes were escaped, a written \x1b would
        // grow by one on each pass.
        EXPECT_FALSE(e2d::StringUtils::escapeLogLine(again)) << escaped;
        EXPECT_EQ(again, escaped);
    }
}
