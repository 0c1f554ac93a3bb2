#pragma once
// Signed distance maps of glyph coverage, by the anti-aliased Euclidean
// distance transform: the edge position inside each partly covered texel is
// estimated from the coverage and its gradient, so edges stay sharp when a
// small map is scaled up.

namespace e2d {

class GlyphDistanceMap {
public:
    // Spread in texels added on every side of the glyph.
    static constexpr int Spread = 3;

    // A (width + 6) x (height + 6) map of bytes (128 on the edge, larger
    // inside, 16 per texel of distance), allocated with new[]; null for an
    // empty glyph.
    static unsigned char* make(const unsigned char* coverage, long width, long height);
};

} // namespace e2d
