#include "LogLineFuzz.h"

#include "base/StringUtils.h"

namespace {

// The code point of the well-formed UTF-8 sequence at text[i] and its
// length, or 0 when none starts there. Written apart from the engine's
// reader so that the two check each other.
size_t sequenceAt(const std::string& text, size_t i, char32_t& codePoint)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, least = 0x80, codePoint = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, least = 0x800, codePoint = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, least = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
    }
    if (codePoint < least || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

// What a reader of the log may be given: well-formed UTF-8 with no control
// character but a tab, and a newline only where a tab follows it (or at the
// end), so that no line of it can pass for a line of its own.
std::string unfitAt(const std::string& line)
{
    for (size_t i = 0; i < line.size();) {
        char32_t codePoint = 0;
        const size_t length = sequenceAt(line, i, codePoint);
        if (length == 0)
            return "ill-formed UTF-8 at byte " + std::to_string(i);
        if (codePoint == '\n' && i + 1 < line.size() && line[i + 1] != '\t')
            return "a newline not followed by a tab at byte " + std::to_string(i);
        if ((codePoint < 0x20 && codePoint != '\t' && codePoint != '\n') || (codePoint >= 0x7f && codePoint <= 0x9f))
            return "a control character at byte " + std::to_string(i);
        i += length;
    }
    return "";
}

} // namespace

std::string runLogLineInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string line = input;
    const bool changed = e2d::StringUtils::escapeLogLine(line);
    if (changed != (line != input))
        return changed ? "said changed but left the line as it was" : "changed the line but said it did not";
    const std::string unfit = unfitAt(line);
    if (!unfit.empty())
        return "an escaped line holds " + unfit;
    if (!changed && !unfitAt(input).empty())
        return "an unfit line was kept";
    // Every byte becomes at most four ("\x1b"); a newline two.
    if (line.size() > 4 * input.size())
        return "the line grew more than four times";
    std::string again = line;
    if (e2d::StringUtils::escapeLogLine(again) || again != line)
        return "escaping an escaped line changed it";
    return "";
}
