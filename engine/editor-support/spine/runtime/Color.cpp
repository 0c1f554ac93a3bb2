/*
 * Keeps colour channels within 0 to 1 and reads colours written as hex digits, two per channel in
 * the order r, g, b, a.
 */
#include "editor-support/spine/runtime/Color.h"

#include <algorithm>

namespace spine {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void Color::clamp()
{
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    a = std::clamp(a, 0.0f, 1.0f);
}

// Six digits leave alpha at 1. On failure out is untouched, since it is written only after every
// digit has passed.
bool Color::parseHex(const std::string& text, Color* out)
{
    if (text.size() != 8 && text.size() != 6)
        return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    *out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace spine
