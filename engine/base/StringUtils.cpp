#include "base/StringUtils.h"

#include "base/Log.h"
#include "base/UTFConversion.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace e2d {
namespace StringUtils {

std::string format(const char* format, ...)
{
    if (!format) {
        log("StringUtils::format: null format refused");
        return std::string();
    }
    char* buffer = static_cast<char*>(std::malloc(kFormatBufferSize));
    if (!buffer)
        return std::string();
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    std::string out = written < 0 ? std::string() : std::string(buffer);
    std::free(buffer);
    return out;
}

bool isUnicodeSpace(char32_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isCJKUnicode(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FBF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0x1F004 && c <= 0x1F682);
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& out)
{
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // One code point per byte at most, so one allocation covers any input.
    std::u32string buffer(utf8.size(), U'\0');
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* source = begin;
    char32_t* target = &buffer[0];
    const ConversionResult result =
        convertUTF8ToUTF32(&source, begin + utf8.size(), &target, target + buffer.size(), strictConversion);
    if (result != conversionOK) {
        log("UTF8ToUTF32: text of %zu bytes refused: ill-formed UTF-8 at byte %zu", utf8.size(),
            static_cast<std::size_t>(source - begin));
        return false;
    }
    buffer.resize(static_cast<std::size_t>(target - &buffer[0]));
    out = std::move(buffer);
    return true;
}

bool UTF32ToUTF8(const std::u32string& utf32, std::string& out)
{
    if (utf32.empty()) {
        out.clear();
        return true;
    }
    std::string buffer(utf32.size() * 4, '\0');
    const char32_t* source = utf32.data();
    auto* begin = reinterpret_cast<unsigned char*>(&buffer[0]);
    unsigned char* target = begin;
    const ConversionResult result =
        convertUTF32ToUTF8(&source, utf32.data() + utf32.size(), &target, begin + buffer.size(), strictConversion);
    if (result != conversionOK) {
        log("UTF32ToUTF8: text of %zu code points refused: holds a surrogate or a value past U+10FFFF", utf32.size());
        return false;
    }
    buffer.resize(static_cast<std::size_t>(target - begin));
    out = std::move(buffer);
    return true;
}

int getCharacterCountInUTF8String(const std::string& utf8)
{
    const std::size_t count = countUTF8Characters(utf8.c_str());
    return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

namespace {

// Length of the well-formed UTF-8 character at text[i] (ending before end)
// and its code point, or 0 for a byte that starts none: a stray
// continuation byte, a lead byte without its continuation bytes, an overlong
// form, a surrogate or a value past U+10FFFF.
std::size_t wellFormedCharacterAt(const std::string& text, std::size_t i, std::size_t end, char32_t* codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0, least = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (end - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

std::string forLog(const std::string& text, std::size_t limit)
{
    static const char kHex[] = "0123456789abcdef";
    std::size_t shown = text.size() < limit ? text.size() : limit;
    // A cut falls between characters, not inside one.
    while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    std::string out;
    out.reserve(shown + 32);
    for (std::size_t i = 0; i < shown;) {
        char32_t codePoint = 0;
        const std::size_t length = wellFormedCharacterAt(text, i, shown, &codePoint);
        if (length == 0) {
            // Not UTF-8: each byte as its value, never raw.
            const unsigned char c = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
        if (codePoint == '\\') {
            out += "\\\\";
        } else if (codePoint == '\n') {
            out += "\\n";
        } else if (codePoint == '\r') {
            out += "\\r";
        } else if (codePoint == '\t') {
            out += "\\t";
        } else if (codePoint < 0x20 || codePoint == 0x7f) {
            out += "\\x";
            out += kHex[codePoint >> 4];
            out += kHex[codePoint & 15];
        } else if (codePoint >= 0x80 && codePoint <= 0x9f) {
            // C1 controls: some terminals take U+009B as the start of an
            // escape sequence.
            out += "\\u00";
            out += kHex[codePoint >> 4];
            out += kHex[codePoint & 15];
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    if (shown < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

namespace {

// Length of the run at text[i] that a log line keeps as it is (0 when the
// byte there must be rewritten).
std::size_t logKeptRunAt(const std::string& text, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x20 && c < 0x7f) || c == '\t')
        return 1;
    if (c == '\n')
        return (i + 1 == text.size() || text[i + 1] == '\t') ? 1 : 0;
    if (c < 0x80)
        return 0;
    char32_t codePoint = 0;
    const std::size_t length = wellFormedCharacterAt(text, i, text.size(), &codePoint);
    return codePoint >= 0x80 && codePoint <= 0x9f ? 0 : length;
}

} // namespace

bool escapeLogLine(std::string& line)
{
    static const char kHex[] = "0123456789abcdef";
    // The common case: nothing to rewrite, nothing copied. Printable ASCII
    // is passed over in a tight loop; anything else is looked at closely.
    const std::size_t size = line.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t i = 0;
    for (;;) {
        while (i < size && bytes[i] >= 0x20 && bytes[i] < 0x7f)
            ++i;
        const std::size_t run = i < size ? logKeptRunAt(line, i) : 0;
        if (run == 0)
            break;
        i += run;
    }
    if (i == size)
        return false;
    std::string out;
    out.reserve(line.size() + 16);
    out.append(line, 0, i);
    while (i < line.size()) {
        const std::size_t run = logKeptRunAt(line, i);
        if (run != 0) {
            out.append(line, i, run);
            i += run;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(line[i]);
        char32_t codePoint = 0;
        if (c == '\n') {
            out += "\n\t";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c >= 0x80 && wellFormedCharacterAt(line, i, line.size(), &codePoint) == 2) {
            // C1 controls: some terminals take U+009B as the start of an
            // escape sequence.
            out += "\\u00";
            out += kHex[codePoint >> 4];
            out += kHex[codePoint & 15];
            i += 2;
        } else {
            // A C0 control, DEL, or a byte that is no UTF-8: its value.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    line.swap(out);
    return true;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace StringUtils
} // namespace e2d
