#pragma once

#include <cstddef>

namespace e2d {

// The small kernels under Mat4, Vec3 and Quaternion. Matrices are sixteen
// floats in column-major order. Every destination may alias a source: each
// result is formed completely before anything is stored.
//
// Products are summed with fused multiply-adds in the order k = 0, 1, 2, 3
// (the first term a plain product), so the four-wide path chosen on
// processors with fused arithmetic and the portable path give the same bits.
class MathUtil {
public:
    // dst = m1 · m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst) { kernels().multiplyMatrix(m1, m2, dst); }
    // Every element times s.
    static void multiplyMatrixScalar(const float* m, float scalar, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // The first three components of M·(x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst)
    {
        kernels().transformToVec3(m, x, y, z, w, dst);
    }
    // Full M·v, v and dst of four floats.
    static void transformVec4(const float* m, const float* v, float* dst) { kernels().transformVec4(m, v, dst); }
    // count points of three floats each, taken as (x, y, z, 1); dst receives
    // the first three components of each product, as transformVec4 would.
    static void transformPoints(const float* m, const float* points, std::size_t count, float* dst)
    {
        kernels().transformPoints(m, points, count, dst);
    }
    // dst = a × b (three floats each).
    static void crossVec3(const float* a, const float* b, float* dst);

    // Whether the four-wide fused path is in use on this processor.
    static bool usesFusedVectorPath();

private:
    struct Kernels {
        void (*multiplyMatrix)(const float*, const float*, float*);
        void (*transformToVec3)(const float*, float, float, float, float, float*);
        void (*transformVec4)(const float*, const float*, float*);
        void (*transformPoints)(const float*, const float*, std::size_t, float*);
    };
    // Chosen once per process from what the processor offers.
    static const Kernels& kernels();
};

} // namespace e2d
