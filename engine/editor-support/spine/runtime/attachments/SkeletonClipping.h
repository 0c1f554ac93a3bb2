#pragma once
// Clips triangles against a clipping polygon on the CPU. The polygon (any
// simple one, either winding) is cut into triangles by ear clipping; every
// triangle drawn is clipped against each of them (each is convex) and the
// pieces are fanned back into triangles, texture coordinates interpolated.

#include <vector>

namespace spine {

class SkeletonClipping {
public:
    // Starts clipping with the polygon (x, y pairs in skeleton space).
    // False, leaving clipping off, for fewer than three vertices.
    bool begin(const std::vector<float>& polygon);
    void end() { _pieces.clear(); }
    bool isClipping() const { return !_pieces.empty(); }

    // Clips the indexed triangles of positions (x, y) and uvs (u, v):
    // outPositions, outUVs and outIndices receive the visible part.
    void clipTriangles(const float* positions, const float* uvs, const unsigned short* indices, int indexCount,
                       std::vector<float>& outPositions, std::vector<float>& outUVs,
                       std::vector<unsigned short>& outIndices) const;

private:
    // Counter-clockwise triangles, x, y per corner.
    std::vector<std::vector<float>> _pieces;
};

} // namespace spine
