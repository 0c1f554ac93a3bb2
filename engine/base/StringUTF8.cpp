/*
 * Holds UTF-8 text as a vector with one string per character, so that positions count characters
 * and not bytes. Both replace and insert pass their input through split, which yields nothing for
 * ill-formed text, and getAsCharSequence joins the pieces again.
 */
#include "base/StringUTF8.h"

#include "base/Log.h"
#include "base/UTFConversion.h"

#include <cstring>

namespace e2d {
namespace StringUtils {

StringUTF8::StringUTF8(const std::string& text)
{
    replace(text);
}

std::vector<StringUTF8::CharUTF8> StringUTF8::split(const std::string& text)
{
    std::vector<CharUTF8> chars;
    if (text.empty() || countUTF8Characters(text.c_str()) == 0)
        return chars;
    // countUTF8Characters vouched for every sequence up to the first NUL.
    const char* p = text.c_str();
    // For "aé" the steps are 1 and 2 bytes, giving two elements; text after an embedded NUL is
    // dropped.
    while (*p) {
        const int length = getUTF8SequenceLength(static_cast<unsigned char>(*p));
        chars.emplace_back(p, static_cast<std::size_t>(length));
        p += length;
    }
    return chars;
}

void StringUTF8::replace(const std::string& text)
{
    _chars = split(text);
    // The old content is already gone here, so refused text leaves the string empty.
    if (_chars.empty() && !text.empty() && text[0] != '\0')
        log("StringUTF8: text of %zu bytes refused: ill-formed UTF-8", text.size());
}

std::string StringUTF8::getAsCharSequence() const
{
    std::string out;
    for (const CharUTF8& c : _chars)
        out += c;
    return out;
}

bool StringUTF8::deleteChar(std::size_t pos)
{
    if (pos >= _chars.size())
        return false;
    _chars.erase(_chars.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool StringUTF8::insert(std::size_t pos, const std::string& text)
{
    // A position equal to the size is valid and appends.
    if (pos > _chars.size())
        return false;
    std::vector<CharUTF8> chars = split(text);
    if (chars.empty() && !text.empty() && text[0] != '\0') {
        log("StringUTF8::insert: text of %zu bytes refused: ill-formed UTF-8", text.size());
        return false;
    }
    _chars.insert(_chars.begin() + static_cast<std::ptrdiff_t>(pos), chars.begin(), chars.end());
    return true;
}

} // namespace StringUtils
} // namespace e2d
