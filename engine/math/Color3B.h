/*
 * Holds a colour as three bytes without alpha, black by default. Conversions from the four-channel
 * types are explicit, since they lose information.
 */
#pragma once

#include <cstdint>

namespace e2d {

// Declared only, so that the colour headers need not include one another; the constructors using
// these types are defined in the source file.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Alpha dropped.
    explicit Color3B(const Color4B& color);
    // Each channel times 255, truncated; alpha dropped.
    explicit Color3B(const Color4F& color);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

} // namespace e2d
