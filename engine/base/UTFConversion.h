#pragma once
// Low-level UTF-8 <-> UTF-32 conversion over pointer ranges. Only the
// well-formed UTF-8 of the Unicode Standard is accepted: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF. Each routine advances the
// caller's source and target pointers past what it consumed and produced.

#include <cstddef>

namespace e2d {

enum ConversionResult {
    conversionOK = 0,
    sourceExhausted = 1, // the input ends inside a sequence
    targetExhausted = 2, // no room for the next character
    sourceIllegal = 3,
};

enum ConversionFlags {
    strictConversion = 0,
    // Surrogates become U+FFFD instead of stopping the conversion.
    lenientConversion = 1,
};

// Sequence length announced by a lead byte: 1 to 6 (5 and 6 are never legal).
int getUTF8SequenceLength(unsigned char leadByte);

// True when bytes[0..length) is exactly one well-formed character whose lead
// byte announces that length.
bool isLegalUTF8Sequence(const unsigned char* bytes, int length);

// Characters up to the first NUL byte; 0 for an empty or null text and for a
// text holding any ill-formed or truncated sequence.
std::size_t countUTF8Characters(const char* text);

// Lead-byte walks over UTF-8 text, for editing by character: a byte that is
// not a continuation byte starts a character. They never fail; ill-formed
// text is walked the same way.
bool isUTF8ContinuationByte(char byte);
std::size_t countUTF8LeadBytes(const char* text, std::size_t length);
// Byte offset of the character at `index`; `length` past the last one.
std::size_t utf8ByteOffsetOfCharacter(const char* text, std::size_t length, std::size_t index);

ConversionResult convertUTF8ToUTF32(const unsigned char** source, const unsigned char* sourceEnd, char32_t** target,
                                    char32_t* targetEnd, ConversionFlags flags);

ConversionResult convertUTF32ToUTF8(const char32_t** source, const char32_t* sourceEnd, unsigned char** target,
                                    unsigned char* targetEnd, ConversionFlags flags);

} // namespace e2d
