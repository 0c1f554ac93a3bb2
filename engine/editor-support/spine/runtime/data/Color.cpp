/*
 * Holds colour channels to the 0..1 range and reads them from hexadecimal text.
 */
#include "editor-support/spine/runtime/data/Color.h"

#include "base/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

// NaN needs its own test: it compares false with both bounds, so std::clamp would hand it back.
float unitChannel(float value)
{
    // Curves that overshoot can leave a channel at infinity or NaN.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace

void Color::clamp()
{
    r = unitChannel(r);
    g = unitChannel(g);
    b = unitChannel(b);
    a = unitChannel(a);
}

bool Color::parseHex(const std::string& text, Color* out)
{
    // Both lengths are even, so reading text[i + 1] below stays inside the string.
    if (text.size() != 8 && text.size() != 6)
        return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = e2d::StringUtils::hexDigitValue(text[i]);
        const int low = e2d::StringUtils::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // "80" is 8 * 16 + 0 = 128, giving 128 / 255, about 0.502. With six digits alpha keeps its
        // 1.
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    *out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace spine
