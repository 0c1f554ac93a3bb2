#pragma once
// The vertex work shared by the renderer's two ways into its draws: a
// command's vertices copied with the model-view applied, and whether its
// indices are quads in the fixed order.

#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace e2d::trianglefill {

// Whether a command's indices are its quads in the fixed order: a single
// quad is compared, a quad command's run is the shared quad array.
inline bool isQuadRun(const TrianglesCommand* cmd)
{
    const ssize_t vertices = cmd->getVertexCount();
    const ssize_t indices = cmd->getIndexCount();
    if (vertices == 4) // the common case first: one sprite's quad
        return indices == 6 &&
               std::memcmp(cmd->getIndices(), QuadCommand::kQuadOrder, sizeof(QuadCommand::kQuadOrder)) == 0;
    if (vertices % 4 != 0 || indices != vertices / 4 * 6)
        return false;
    if (vertices == 0)
        return true;
    return cmd->getIndices() == QuadCommand::sharedIndices();
}

// Copies `count` vertices, each position replaced by the model-view applied
// to (x, y, z, 1), and returns their colours ANDed together. The sums run in
// the same order on both paths, so both give the same floats.
inline uint32_t transformVertices(const V3F_C4B_T2F* in, V3F_C4B_T2F* out, int count, const Mat4& modelView)
{
    static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && offsetof(V3F_C4B_T2F, texCoords) == 16,
                  "position, colour and texture coordinates are packed");
    const float* m = modelView.m;
#if defined(__SSE2__)
    // One vertex per step: the matrix columns scaled by x, y and z give the
    // new position in three lanes; the colour rides along in the fourth, so
    // the first 16 bytes go out in one store and the texture coordinates in
    // a second.
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    __m128 colours = _mm_castsi128_ps(_mm_set1_epi32(-1));
    auto one = [&](const V3F_C4B_T2F* vertexIn, V3F_C4B_T2F* vertexOut) {
        const float* source = reinterpret_cast<const float*>(vertexIn);
        float* target = reinterpret_cast<float*>(vertexOut);
        const __m128 head = _mm_loadu_ps(source);
        colours = _mm_and_ps(colours, head);
        __m128 p = _mm_mul_ps(c0, _mm_shuffle_ps(head, head, _MM_SHUFFLE(0, 0, 0, 0)));
        p = _mm_add_ps(p, _mm_mul_ps(c1, _mm_shuffle_ps(head, head, _MM_SHUFFLE(1, 1, 1, 1))));
        p = _mm_add_ps(p, _mm_mul_ps(c2, _mm_shuffle_ps(head, head, _MM_SHUFFLE(2, 2, 2, 2))));
        p = _mm_add_ps(p, c3);
        // (x', y', z', colour): lanes 0-1 of p, then lane 2 of p and lane 3 of head.
        const __m128 zColour = _mm_shuffle_ps(p, head, _MM_SHUFFLE(3, 3, 2, 2));
        _mm_storeu_ps(target, _mm_shuffle_ps(p, zColour, _MM_SHUFFLE(2, 0, 1, 0)));
        std::memcpy(target + 4, source + 4, sizeof(Tex2F));
    };
    if (count == 4) { // one sprite's quad, unrolled
        one(in, out);
        one(in + 1, out + 1);
        one(in + 2, out + 2);
        one(in + 3, out + 3);
    } else {
        for (int i = 0; i < count; ++i)
            one(in + i, out + i);
    }
    // The colour rides in lane 3.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(_mm_castps_si128(colours), 3)));
#else
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
    const float m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    uint32_t colours = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        V3F_C4B_T2F vertex = in[i];
        uint32_t colour;
        std::memcpy(&colour, &vertex.colors, sizeof(colour));
        colours &= colour;
        const float x = vertex.vertices.x, y = vertex.vertices.y, z = vertex.vertices.z;
        vertex.vertices.x = m0 * x + m4 * y + m8 * z + m12;
        vertex.vertices.y = m1 * x + m5 * y + m9 * z + m13;
        vertex.vertices.z = m2 * x + m6 * y + m10 * z + m14;
        out[i] = vertex;
    }
    return colours;
#endif
}

} // namespace e2d::trianglefill
