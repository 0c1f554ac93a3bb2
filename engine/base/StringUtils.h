#pragma once
// Text helpers most of the engine leans on: printf-style formatting and the
// Unicode functions used by labels, line breaking and text input.

#include "base/StringUTF8.h"

#include <string>

namespace e2d {
namespace StringUtils {

// Output is capped at kFormatBufferSize - 1 characters; anything longer is cut.
constexpr std::size_t kFormatBufferSize = 102400;

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
format(const char* format, ...);

// White space of any script: breaks lines and is trimmed by labels.
bool isUnicodeSpace(char32_t codePoint);
// CJK ideographs, kana, hangul and related symbols: lines may break anywhere.
bool isCJKUnicode(char32_t codePoint);

// Both conversions are strict: ill-formed input (overlong forms, surrogates,
// truncated sequences, code points past U+10FFFF) returns false and leaves out
// untouched. Embedded NUL characters are converted like any other.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& out);
bool UTF32ToUTF8(const std::u32string& utf32, std::string& out);

// Value of one hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

// Outside text made fit for one log line: control bytes (a newline, an
// escape, DEL) written as \n, \r, \t or \xNN, C1 controls (U+0080 to
// U+009F) as \u00NN, every byte that is not part of well-formed UTF-8 as
// \xNN and a backslash doubled, so the text cannot start or forge a line
// nor steer a terminal; past `limit` bytes of the text it is
// cut (between UTF-8 characters) and ends with "... (N bytes)", N the whole
// text's size.
std::string forLog(const std::string& text, std::size_t limit = 256);

// What `log` does to every line before anyone sees it, in place: control
// bytes other than a newline and a tab written as \r or \xNN, C1 controls
// as \u00NN, every byte that is not part of well-formed UTF-8 as \xNN, and
// a tab put after every newline that is not the text's last byte and not
// followed by one, so each line after the first of one call starts
// indented. A backslash stays as it is: text that went through forLog comes
// out unchanged, and so does text this has escaped already. A clean text is
// only scanned, not copied. Returns whether anything changed.
bool escapeLogLine(std::string& line);

// Characters up to the first NUL byte; 0 when the text is empty or holds any
// ill-formed or truncated sequence.
int getCharacterCountInUTF8String(const std::string& utf8);

} // namespace StringUtils
} // namespace e2d
