#pragma once
// The index list that draws quads stored four vertices apiece as two
// triangles each: (0, 1, 2) and (3, 2, 1) over every quad's own vertices.

#include <cstddef>

namespace e2d {

inline void fillQuadIndices(unsigned short* indices, std::size_t quadCount)
{
    for (std::size_t i = 0; i < quadCount; ++i) {
        const auto base = static_cast<unsigned short>(4 * i);
        unsigned short* q = indices + 6 * i;
        q[0] = base;
        q[1] = static_cast<unsigned short>(base + 1);
        q[2] = static_cast<unsigned short>(base + 2);
        q[3] = static_cast<unsigned short>(base + 3);
        q[4] = static_cast<unsigned short>(base + 2);
        q[5] = static_cast<unsigned short>(base + 1);
    }
}

} // namespace e2d
