/*
 * Decodes and encodes UTF-8 one character at a time. The decoder and the strict character count
 * share the same steps: the lead byte gives a length, the length is checked against the bytes
 * left, and only then are the bytes tested for being well-formed. The encoder picks its length
 * from the size of the code point instead. The lead-byte walks skip these tests and ask only
 * whether a byte is a continuation byte.
 */
#include "base/UTFConversion.h"

#include <cstring>

namespace e2d {

namespace {

constexpr char32_t kUtfReplacementChar = 0xFFFD;
constexpr char32_t kUtfMaxLegal = 0x10FFFF;

bool utfIsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

// Judges by thresholds alone, so a continuation byte (0x80 to 0xBF) also answers 1;
// isLegalUTF8Sequence is what turns it away.
int getUTF8SequenceLength(unsigned char leadByte)
{
    if (leadByte < 0xC0)
        return 1;
    if (leadByte < 0xE0)
        return 2;
    if (leadByte < 0xF0)
        return 3;
    if (leadByte < 0xF8)
        return 4;
    if (leadByte < 0xFC)
        return 5;
    return 6;
}

bool isLegalUTF8Sequence(const unsigned char* bytes, int length)
{
    if (!bytes || length < 1 || length > 4)
        return false;
    const unsigned char lead = bytes[0];
    // A lead byte that announces another length cannot start this sequence.
    if (getUTF8SequenceLength(lead) != length)
        return false;
    // The second byte is left to the block below because its permitted range depends on the lead
    // byte.
    for (int i = 2; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return false;
    if (length >= 2) {
        const unsigned char second = bytes[1];
        if (second < 0x80 || second > 0xBF)
            return false;
        // Overlong forms, encoded surrogates and code points past U+10FFFF.
        if (lead == 0xE0 && second < 0xA0)
            return false;
        if (lead == 0xED && second >= 0xA0)
            return false;
        if (lead == 0xF0 && second < 0x90)
            return false;
        if (lead == 0xF4 && second >= 0x90)
            return false;
    }
    // Shuts out stray continuation bytes, 0xC0 and 0xC1, which could only start overlong forms,
    // and leads above 0xF4, which would pass U+10FFFF.
    return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
}

std::size_t countUTF8Characters(const char* text)
{
    if (!text)
        return 0;
    const std::size_t size = std::strlen(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t pos = 0;
    std::size_t count = 0;
    while (pos < size) {
        const int length = getUTF8SequenceLength(p[pos]);
        // The length is compared first, so the legality test cannot read past the end of the text.
        if (static_cast<std::size_t>(length) > size - pos || !isLegalUTF8Sequence(p + pos, length))
            return 0;
        pos += static_cast<std::size_t>(length);
        ++count;
    }
    return count;
}

bool isUTF8ContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

std::size_t countUTF8LeadBytes(const char* text, std::size_t length)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i)
        count += isUTF8ContinuationByte(text[i]) ? 0 : 1;
    return count;
}

std::size_t utf8ByteOffsetOfCharacter(const char* text, std::size_t length, std::size_t index)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (isUTF8ContinuationByte(text[i]))
            continue;
        // For the bytes 61 C3 A9 62, index 2 skips A9 and returns offset 3.
        if (seen == index)
            return i;
        ++seen;
    }
    return length;
}

// The local pointers move on only after a whole character is written, so when the loop breaks
// *source is left at the start of the character that stopped it.
ConversionResult convertUTF8ToUTF32(const unsigned char** source, const unsigned char* sourceEnd, char32_t** target,
                                    char32_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const unsigned char* s = *source;
    char32_t* t = *target;
    while (s < sourceEnd) {
        const int length = getUTF8SequenceLength(*s);
        if (length > sourceEnd - s) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8Sequence(s, length)) {
            result = sourceIllegal;
            break;
        }
        // The mask strips the length bits of the lead byte. For E2 82 AC it is 0x0F, leaving 2;
        // the two following bytes then add six bits each, giving 0x82 and finally 0x20AC.
        char32_t c = length == 1 ? *s : (*s & (0x7F >> length));
        for (int i = 1; i < length; ++i)
            c = (c << 6) | (s[i] & 0x3F);
        if (t >= targetEnd) {
            result = targetExhausted;
            break;
        }
        if (c > kUtfMaxLegal) {
            c = kUtfReplacementChar;
            result = sourceIllegal;
        } else if (utfIsSurrogate(c)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            c = kUtfReplacementChar;
        }
        *t++ = c;
        s += length;
    }
    *source = s;
    *target = t;
    return result;
}

ConversionResult convertUTF32ToUTF8(const char32_t** source, const char32_t* sourceEnd, unsigned char** target,
                                    unsigned char* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const char32_t* s = *source;
    unsigned char* t = *target;
    while (s < sourceEnd) {
        char32_t c = *s;
        if (utfIsSurrogate(c)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            // Writing the surrogate itself would produce ill-formed UTF-8.
            c = kUtfReplacementChar;
        }
        // Such a value does not stop the loop even in strict mode: U+FFFD is written in its place
        // and the result reports sourceIllegal, unless the target runs out later.
        if (c > kUtfMaxLegal) {
            c = kUtfReplacementChar;
            result = sourceIllegal;
        }
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (length > targetEnd - t) {
            result = targetExhausted;
            break;
        }
        static const unsigned char leadMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Fills the sequence from its last byte, six bits at a time. U+20AC writes AC, then 82,
        // and the remaining 2 joins the mark 0xE0 as E2.
        for (int i = length - 1; i > 0; --i) {
            t[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            c >>= 6;
        }
        t[0] = static_cast<unsigned char>(leadMarks[length] | c);
        t += length;
        ++s;
    }
    *source = s;
    *target = t;
    return result;
}

} // namespace e2d
