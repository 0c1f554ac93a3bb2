// Matrix product and point transforms beside the same work done by a widely
// used header-only maths library, in the same binary. Compare the ratios.

#include "math/Mat4.h"
#include "math/Vec3.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstring>

namespace {

// The values are in memory order. Read by columns, as glm does, the last four are the translation
// (12, -7, 3.5).
const float kMatrixA[16] = {0.9f, 0.1f,  -0.3f, 0.0f, -0.2f, 1.1f,  0.4f, 0.0f,
                            0.3f, -0.4f, 0.8f,  0.0f, 12.0f, -7.0f, 3.5f, 1.0f};
const float kMatrixB[16] = {1.2f,  0.0f, 0.5f, 0.0f, 0.3f,  0.7f, -0.1f, 0.0f,
                            -0.6f, 0.2f, 1.4f, 0.0f, -2.0f, 4.0f, 0.25f, 1.0f};
// The corners of a 64 x 48 quad in the plane z = 0.
const float kPoints[4][3] = {{0, 0, 0}, {64, 0, 0}, {0, 48, 0}, {64, 48, 0}};

e2d::Mat4 benchE2dMatrix(const float* values)
{
    e2d::Mat4 m;
    // Copies the storage as it is, without transposing, so values must hold 16 floats in the order
    // the matrix keeps them.
    std::memcpy(m.m, values, sizeof(m.m));
    return m;
}

glm::mat4 benchGlmMatrix(const float* values)
{
    glm::mat4 m;
    // glm stores its four columns one after another, so the 16 floats can be filled from the first
    // element's address.
    std::memcpy(&m[0][0], values, sizeof(float) * 16);
    return m;
}

void BM_Mat4Multiply_e2d(benchmark::State& state)
{
    e2d::Mat4 a = benchE2dMatrix(kMatrixA);
    e2d::Mat4 b = benchE2dMatrix(kMatrixB);
    e2d::Mat4 out;
    for (auto _ : state) {
        // Makes the compiler treat the inputs as possibly changed on each pass. Otherwise it could
        // compute the product once and move it out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        e2d::Mat4::multiply(a, b, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Mat4Multiply_e2d);

void BM_Mat4Multiply_glm(benchmark::State& state)
{
    glm::mat4 a = benchGlmMatrix(kMatrixA);
    glm::mat4 b = benchGlmMatrix(kMatrixB);
    glm::mat4 out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        // The operand order matches Mat4::multiply(a, b, &out); BM_ResultsAgree checks that both
        // orders mean the same product.
        out = a * b;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Mat4Multiply_glm);

void BM_Mat4Transform4Points_e2d(benchmark::State& state)
{
    e2d::Mat4 m = benchE2dMatrix(kMatrixA);
    e2d::Vec3 in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = e2d::Vec3(kPoints[i][0], kPoints[i][1], kPoints[i][2]);
    e2d::Vec3 out[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(in);
        // One call per point, with w = 1 so that the translation applies.
        for (int i = 0; i < 4; ++i)
            m.transformVector(in[i].x, in[i].y, in[i].z, 1.0f, &out[i]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Mat4Transform4Points_e2d);

// The batch form the renderer uses for a quad's four corners.
void BM_Mat4Transform4PointsBatch_e2d(benchmark::State& state)
{
    e2d::Mat4 m = benchE2dMatrix(kMatrixA);
    e2d::Vec3 in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = e2d::Vec3(kPoints[i][0], kPoints[i][1], kPoints[i][2]);
    e2d::Vec3 out[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(in);
        // All four points in one call, on the same input as the loop above, so the difference
        // between the two is the gain from batching.
        m.transformPoints(in, 4, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Mat4Transform4PointsBatch_e2d);

void BM_Mat4Transform4Points_glm(benchmark::State& state)
{
    glm::mat4 m = benchGlmMatrix(kMatrixA);
    glm::vec3 in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = glm::vec3(kPoints[i][0], kPoints[i][1], kPoints[i][2]);
    glm::vec3 out[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(in);
        // The point is widened with w = 1 and the result's w is dropped without a division; this
        // matrix leaves it at 1. Corner (64, 0, 0) becomes (69.6, -0.6, -15.7).
        for (int i = 0; i < 4; ++i)
            out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Mat4Transform4Points_glm);

// The same products, checked once so a fast but wrong kernel cannot pass unnoticed.
void BM_ResultsAgree(benchmark::State& state)
{
    const e2d::Mat4 p = benchE2dMatrix(kMatrixA) * benchE2dMatrix(kMatrixB);
    const glm::mat4 q = benchGlmMatrix(kMatrixA) * benchGlmMatrix(kMatrixB);
    float worst = 0;
    for (int i = 0; i < 16; ++i) {
        // Compares element by element in memory order, so a transposed result or swapped operands
        // would show up as well.
        const float d = p.m[i] - (&q[0][0])[i];
        worst = std::max(worst, d < 0 ? -d : d);
    }
    // The largest entry of this product is about 9.5, so float rounding stays far below the limit,
    // while a wrong term exceeds it.
    if (worst > 1e-4f)
        state.SkipWithError("engine and peer products differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(worst);
    state.counters["max_abs_diff"] = worst;
}
// The check is done before the loop, so a single pass is enough and its time means nothing. The
// result to read is max_abs_diff.
BENCHMARK(BM_ResultsAgree)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
