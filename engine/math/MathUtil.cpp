#include "math/MathUtil.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define E2D_MATH_X86 1
#endif

namespace e2d {

bool MathUtil::usesFusedVectorPath() {
#ifdef E2D_MATH_X86
    // Checked once: the answer cannot change while the process runs.
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

void MathUtil::multiplyMatrixPortable(const float* m1, const float* m2, float* dst) {
    float product[16];
    for (int c = 0; c < 4; ++c) {
        const float* b = m2 + 4 * c;
        for (int r = 0; r < 4; ++r) {
            float sum = m1[r] * b[0];
            sum = std::fma(m1[4 + r], b[1], sum);
            sum = std::fma(m1[8 + r], b[2], sum);
            sum = std::fma(m1[12 + r], b[3], sum);
            product[4 * c + r] = sum;
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transformVec4Portable(const float* m, const float* v, float* dst4) {
    for (int r = 0; r < 4; ++r) {
        float sum = m[r] * v[0];
        sum = std::fma(m[4 + r], v[1], sum);
        sum = std::fma(m[8 + r], v[2], sum);
        sum = std::fma(m[12 + r], v[3], sum);
        dst4[r] = sum;
    }
}

#ifdef E2D_MATH_X86
void MathUtil::multiplyMatrixFused(const float* m1, const float* m2, float* dst) {
    const __m128 c0 = _mm_loadu_ps(m1);
    const __m128 c1 = _mm_loadu_ps(m1 + 4);
    const __m128 c2 = _mm_loadu_ps(m1 + 8);
    const __m128 c3 = _mm_loadu_ps(m1 + 12);
    __m128 out[4];
    for (int c = 0; c < 4; ++c) {
        const float* b = m2 + 4 * c;
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(b[0]));
        sum = _mm_fmadd_ps(c1, _mm_set1_ps(b[1]), sum);
        sum = _mm_fmadd_ps(c2, _mm_set1_ps(b[2]), sum);
        sum = _mm_fmadd_ps(c3, _mm_set1_ps(b[3]), sum);
        out[c] = sum;
    }
    _mm_storeu_ps(dst, out[0]);
    _mm_storeu_ps(dst + 4, out[1]);
    _mm_storeu_ps(dst + 8, out[2]);
    _mm_storeu_ps(dst + 12, out[3]);
}

void MathUtil::transformVec4Fused(const float* m, const float* v, float* dst4) {
    __m128 sum = _mm_mul_ps(_mm_loadu_ps(m), _mm_set1_ps(v[0]));
    sum = _mm_fmadd_ps(_mm_loadu_ps(m + 4), _mm_set1_ps(v[1]), sum);
    sum = _mm_fmadd_ps(_mm_loadu_ps(m + 8), _mm_set1_ps(v[2]), sum);
    sum = _mm_fmadd_ps(_mm_loadu_ps(m + 12), _mm_set1_ps(v[3]), sum);
    _mm_storeu_ps(dst4, sum);
}
#endif

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
#ifdef E2D_MATH_X86
    if (usesFusedVectorPath()) {
        multiplyMatrixFused(m1, m2, dst);
        return;
    }
#endif
    multiplyMatrixPortable(m1, m2, dst);
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    float in[4];
    std::memcpy(in, v, sizeof(in));
    float out[4];
#ifdef E2D_MATH_X86
    if (usesFusedVectorPath())
        transformVec4Fused(m, in, out);
    else
#endif
        transformVec4Portable(m, in, out);
    std::memcpy(dst, out, sizeof(out));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    const float in[4] = {x, y, z, w};
    float out[4];
#ifdef E2D_MATH_X86
    if (usesFusedVectorPath())
        transformVec4Fused(m, in, out);
    else
#endif
        transformVec4Portable(m, in, out);
    dst[0] = out[0];
    dst[1] = out[1];
    dst[2] = out[2];
}

void MathUtil::multiplyMatrixScalar(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    const float t[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                         m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace e2d
