#pragma once

#include <cstdint>

namespace e2d {

struct Color3B;
struct Color4B;

// Channels nominally in [0, 1].
struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Each byte / 255.
    Color4F(const Color3B& color, float alpha);
    explicit Color4F(const Color4B& color);

    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }
    // Each float compared exactly with the byte / 255.
    bool operator==(const Color4B& o) const;
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    // channel · 255 truncated toward zero. Values outside [0, 1] are clamped
    // first and NaN gives 0, so an out-of-range channel never wraps around.
    static uint8_t toByte(float channel);

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

} // namespace e2d
