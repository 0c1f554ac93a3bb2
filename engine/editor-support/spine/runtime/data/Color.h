#pragma once
// A colour as four floats in 0..1, the unit of skeleton, slot and attachment
// tints.

#include <string>

namespace spine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Each channel held to 0..1 (NaN becomes 0).
    void clamp();

    // "rrggbbaa" (or "rrggbb", alpha 1) in hexadecimal; false for anything
    // else, leaving out untouched.
    static bool parseHex(const std::string& text, Color* out);
};

} // namespace spine
