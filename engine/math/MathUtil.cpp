/*
 * Multiplies matrices and transforms vectors and points with one of two kernel sets: plain loops
 * over std::fma, or four-wide registers with fused instructions. The inline wrappers of MathUtil
 * call through a table of function pointers that kernels() fills on first use. A change to the
 * arithmetic of one set has to be repeated in the other, or results will differ between
 * processors. Scalar multiple, transpose and cross product have a single version.
 */
#include "math/MathUtil.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define E2D_MATH_X86 1
#endif

namespace e2d {

// Portable kernels: std::fma keeps the fused rounding where the processor has
// no fused instruction.

static void mathPortableMultiply(const float* m1, const float* m2, float* dst)
{
    // Collects the result apart because dst may be m1 or m2: Mat4::multiply passes its own m as
    // both source and destination.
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

// Stores each component while v is still being read, so out4 must not overlap v or m; the callers
// pass local arrays.
static void mathPortableTransform(const float* m, const float* v, float* out4)
{
    for (int r = 0; r < 4; ++r) {
        float sum = m[r] * v[0];
        sum = std::fma(m[4 + r], v[1], sum);
        sum = std::fma(m[8 + r], v[2], sum);
        sum = std::fma(m[12 + r], v[3], sum);
        out4[r] = sum;
    }
}

static void mathPortableTransformToVec3(const float* m, float x, float y, float z, float w, float* dst)
{
    const float in[4] = {x, y, z, w};
    float out[4];
    mathPortableTransform(m, in, out);
    // Only three floats are copied, since dst may be a Vec3 with no room for w.
    std::memcpy(dst, out, 3 * sizeof(float));
}

static void mathPortableTransformVec4(const float* m, const float* v, float* dst)
{
    float in[4];
    std::memcpy(in, v, sizeof(in));
    float out[4];
    mathPortableTransform(m, in, out);
    std::memcpy(dst, out, sizeof(out));
}

// Each point is read before its result is stored, so dst may equal points. A dst that starts
// partway into points would overwrite input not yet read.
static void mathPortableTransformPoints(const float* m, const float* points, std::size_t count, float* dst)
{
    for (std::size_t i = 0; i < count; ++i)
        mathPortableTransformToVec3(m, points[3 * i], points[3 * i + 1], points[3 * i + 2], 1.0f, dst + 3 * i);
}

#ifdef E2D_MATH_X86

// The attribute enables fused instructions for this function alone, leaving the rest of the file
// runnable on processors without them. It must therefore be reached only after
// usesFusedVectorPath() has returned true. Loads and stores are the unaligned kind, as a float
// array promises no 16-byte alignment.
__attribute__((target("fma"))) static void mathFusedMultiply(const float* m1, const float* m2, float* dst)
{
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

__attribute__((target("fma"))) static inline __m128 mathFusedColumns(const float* m, float x, float y, float z, float w)
{
    __m128 sum = _mm_mul_ps(_mm_loadu_ps(m), _mm_set1_ps(x));
    sum = _mm_fmadd_ps(_mm_loadu_ps(m + 4), _mm_set1_ps(y), sum);
    sum = _mm_fmadd_ps(_mm_loadu_ps(m + 8), _mm_set1_ps(z), sum);
    return _mm_fmadd_ps(_mm_loadu_ps(m + 12), _mm_set1_ps(w), sum);
}

__attribute__((target("fma"))) static inline void mathStoreThree(float* dst, __m128 v)
{
    // Writes the low two lanes, then brings the third down to lane 0 and stores it alone. Exactly
    // twelve bytes change, so the float after a Vec3 is left intact.
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(dst + 2, _mm_movehl_ps(v, v));
}

__attribute__((target("fma"))) static void mathFusedTransformToVec3(const float* m, float x, float y, float z, float w,
                                                                    float* dst)
{
    mathStoreThree(dst, mathFusedColumns(m, x, y, z, w));
}

__attribute__((target("fma"))) static void mathFusedTransformVec4(const float* m, const float* v, float* dst)
{
    _mm_storeu_ps(dst, mathFusedColumns(m, v[0], v[1], v[2], v[3]));
}

// w is 1: the fused step c3·1 + sum rounds exactly like a plain add.
__attribute__((target("fma"))) static inline __m128 mathFusedPoint(__m128 c0, __m128 c1, __m128 c2, __m128 c3,
                                                                   const float* p)
{
    __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(p[0]));
    sum = _mm_fmadd_ps(c1, _mm_set1_ps(p[1]), sum);
    sum = _mm_fmadd_ps(c2, _mm_set1_ps(p[2]), sum);
    return _mm_add_ps(sum, c3);
}

__attribute__((target("fma"))) static void mathFusedTransformPoints(const float* m, const float* points,
                                                                    std::size_t count, float* dst)
{
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    std::size_t i = 0;
    // Four points are twelve floats: three whole stores once all four are read.
    for (; i + 4 <= count; i += 4) {
        const __m128 s0 = mathFusedPoint(c0, c1, c2, c3, points + 3 * i);
        const __m128 s1 = mathFusedPoint(c0, c1, c2, c3, points + 3 * i + 3);
        const __m128 s2 = mathFusedPoint(c0, c1, c2, c3, points + 3 * i + 6);
        const __m128 s3 = mathFusedPoint(c0, c1, c2, c3, points + 3 * i + 9);
        // Drops each w and packs the rest: out0 is x0 y0 z0 x1, out1 is y1 z1 x2 y2 and out2 is z2
        // x3 y3 z3. Mask 0x8 takes lane 3 from the second operand, 0x1 takes lane 0.
        const __m128 out0 = _mm_blend_ps(s0, _mm_shuffle_ps(s1, s1, _MM_SHUFFLE(0, 0, 0, 0)), 0x8);
        const __m128 out1 = _mm_shuffle_ps(s1, s2, _MM_SHUFFLE(1, 0, 2, 1));
        const __m128 out2 = _mm_blend_ps(_mm_shuffle_ps(s3, s3, _MM_SHUFFLE(2, 1, 0, 0)), _mm_movehl_ps(s2, s2), 0x1);
        _mm_storeu_ps(dst + 3 * i, out0);
        _mm_storeu_ps(dst + 3 * i + 4, out1);
        _mm_storeu_ps(dst + 3 * i + 8, out2);
    }
    // The last one to three points use the three-float store, as a whole register would run past
    // the end of dst. With count 6 the block above handles points 0 to 3 and this loop 4 and 5.
    for (; i < count; ++i)
        mathStoreThree(dst + 3 * i, mathFusedPoint(c0, c1, c2, c3, points + 3 * i));
}

#endif

bool MathUtil::usesFusedVectorPath()
{
#ifdef E2D_MATH_X86
    // The feature query reads data that this call sets up, which matters when a static initialiser
    // gets here before the runtime has done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
#else
    return false;
#endif
}

const MathUtil::Kernels& MathUtil::kernels()
{
    // A function-local static is initialised once, even with several threads, and is ready for
    // callers during static initialisation. The braces fill Kernels by position, so both lists
    // must follow its field order.
    static const Kernels chosen = []() -> Kernels {
#ifdef E2D_MATH_X86
        if (usesFusedVectorPath())
            return {mathFusedMultiply, mathFusedTransformToVec3, mathFusedTransformVec4, mathFusedTransformPoints};
#endif
        return {mathPortableMultiply, mathPortableTransformToVec3, mathPortableTransformVec4,
                mathPortableTransformPoints};
    }();
    return chosen;
}

void MathUtil::multiplyMatrixScalar(const float* m, float scalar, float* dst)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = m[i] * scalar;
}

void MathUtil::transposeMatrix(const float* m, float* dst)
{
    const float t[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                         m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst)
{
    // All three are computed before storing: with dst equal to b, an early dst[0] would spoil the
    // b[0] that y needs.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace e2d
