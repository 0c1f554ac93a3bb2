#pragma once

namespace e2d {

// The small kernels under Mat4, Vec3 and Quaternion. Matrices are sixteen
// floats in column-major order. Every destination may alias a source: each
// result is formed completely before anything is stored.
//
// Products are summed with fused multiply-adds in the order k = 0, 1, 2, 3
// (the first term a plain product), so the four-wide path and the portable
// path give the same bits.
class MathUtil {
public:
    // dst = m1 · m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    // Every element times s.
    static void multiplyMatrixScalar(const float* m, float scalar, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // The first three components of M·(x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // Full M·v, v and dst of four floats.
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = a × b (three floats each).
    static void crossVec3(const float* a, const float* b, float* dst);

    // Whether the four-wide fused path is in use on this processor.
    static bool usesFusedVectorPath();

private:
    static void multiplyMatrixPortable(const float* m1, const float* m2, float* dst);
    static void transformVec4Portable(const float* m, const float* v, float* dst4);
#if defined(__x86_64__) || defined(__i386__)
    __attribute__((target("fma"))) static void multiplyMatrixFused(const float* m1, const float* m2,
                                                                   float* dst);
    __attribute__((target("fma"))) static void transformVec4Fused(const float* m, const float* v,
                                                                  float* dst4);
#endif
};

} // namespace e2d
