/*
 * Holds a colour as four bytes, with equality against both byte and float colours. The result of a
 * mixed comparison can depend on which operand is on the left, because each type compares in its
 * own format.
 */
#pragma once

#include <cstdint>

namespace e2d {

struct Color3B;
struct Color4F;

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // All channels start at zero, alpha included, so a default colour is fully transparent, unlike
    // BLACK with its alpha of 255.
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // A three-channel colour carries no alpha, so the caller has to name one.
    Color4B(const Color3B& color, uint8_t alpha);
    // Each channel times 255, truncated.
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    // The float colour is converted to bytes first (truncating), then compared.
    bool operator==(const Color4F& o) const;
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
    static const Color4B MINT;
};

} // namespace e2d
