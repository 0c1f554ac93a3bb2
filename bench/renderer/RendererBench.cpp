// CPU cost per quad of queueing, sorting, batching and copying 100,000
// textured quads, against a plain loop that only transforms and writes the
// same 96 bytes per quad (the floor). Two scenes: one material at one global
// order (the best case, everything batches), and a mixed scene like a real
// frame: runs of sprites over eight textures and two blend modes spread
// over four global orders, queued out of order. GL submission of the
// one-material frame is measured apart on the headless context.

#include "platform/linux/HeadlessGLContext.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace e2d;

namespace {

constexpr int kQuads = 100000;

struct Scene {
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<QuadCommand> commands;
    std::vector<Mat4> transforms;

    explicit Scene(GLuint texture, GLProgramState* state) : quads(kQuads), commands(kQuads), transforms(kQuads)
    {
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>(i % 256), y = static_cast<float>((i / 256) % 256);
            const Color4B white(255, 255, 255, 255);
            quads[i].bl = {Vec3(0, 0, 0), white, Tex2F(0, 1)};
            quads[i].br = {Vec3(8, 0, 0), white, Tex2F(1, 1)};
            quads[i].tl = {Vec3(0, 8, 0), white, Tex2F(0, 0)};
            quads[i].tr = {Vec3(8, 8, 0), white, Tex2F(1, 0)};
            Mat4::createTranslation(x, y, 0, &transforms[i]);
            // Global order 1: the positive sub-queue, which is sorted.
            commands[i].init(1.0f, texture, state, BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, transforms[i], 0);
        }
    }
};

GLProgramState* fakeState()
{
    return reinterpret_cast<GLProgramState*>(static_cast<uintptr_t>(0x1000));
}

// The mixed scene: the same quads, re-initialised with a material and a
// global order per run of 1 to 48 sprites (texture 1-8, one run in six
// additive), the global order 1-4 cycling so the sort has work to do.
struct MixedScene : Scene {
    MixedScene() : Scene(1, fakeState())
    {
        uint32_t seed = 99;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        int i = 0;
        int run = 0;
        while (i < kQuads) {
            const int length = 1 + static_cast<int>(next() % 48);
            const GLuint texture = 1 + next() % 8;
            const BlendFunc blend = next() % 6 == 0 ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED;
            const float order = static_cast<float>(1 + (run * 3) % 4);
            for (int k = 0; k < length && i < kQuads; ++k, ++i)
                commands[i].init(order, texture, fakeState(), blend, &quads[i], 1, transforms[i], 0);
            ++run;
        }
        runs = run;
    }
    int runs = 0;
};

void BM_QueueSortBatchCopy(benchmark::State& state)
{
    state.SetLabel("floor: BM_FloorTransformAndWrite");
    auto renderer = std::make_unique<Renderer>();
    Scene scene(7, fakeState());
    size_t batches = 0;
    for (auto _ : state) {
        for (auto& cmd : scene.commands)
            renderer->addCommand(&cmd);
        batches = renderer->batchOnly(RenderQueue::GLOBALZ_POS);
        benchmark::DoNotOptimize(renderer->filledVertices());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draws"] = static_cast<double>(batches);
    state.counters["draws_per_65536_vertices"] = static_cast<double>(batches) * 65536.0 / (kQuads * 4.0);
}
BENCHMARK(BM_QueueSortBatchCopy)->Unit(benchmark::kMillisecond);

void BM_MixedQueueSortBatchCopy(benchmark::State& state)
{
    state.SetLabel("floor: BM_FloorTransformAndWrite");
    auto renderer = std::make_unique<Renderer>();
    MixedScene scene;
    size_t batches = 0;
    for (auto _ : state) {
        for (auto& cmd : scene.commands)
            renderer->addCommand(&cmd);
        batches = renderer->batchOnly(RenderQueue::GLOBALZ_POS);
        benchmark::DoNotOptimize(renderer->filledVertices());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draws"] = static_cast<double>(batches);
    state.counters["material_runs"] = static_cast<double>(scene.runs);
}
BENCHMARK(BM_MixedQueueSortBatchCopy)->Unit(benchmark::kMillisecond);

// The same with the per-frame command init a drawn node performs.
void BM_InitQueueSortBatchCopy(benchmark::State& state)
{
    auto renderer = std::make_unique<Renderer>();
    Scene scene(7, fakeState());
    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            scene.commands[i].init(1.0f, 7u, fakeState(), BlendFunc::ALPHA_PREMULTIPLIED, &scene.quads[i], 1,
                                   scene.transforms[i], 0);
            renderer->addCommand(&scene.commands[i]);
        }
        benchmark::DoNotOptimize(renderer->batchOnly(RenderQueue::GLOBALZ_POS));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InitQueueSortBatchCopy)->Unit(benchmark::kMillisecond);

// Floor: transform each quad's four positions and write its 96 bytes, in
// 65,536-vertex chunks like the renderer's array.
void BM_FloorTransformAndWrite(benchmark::State& state)
{
    Scene scene(7, fakeState());
    std::vector<V3F_C4B_T2F> out(65536);
    for (auto _ : state) {
        size_t filled = 0;
        for (int q = 0; q < kQuads; ++q) {
            if (filled + 4 > out.size())
                filled = 0;
            const V3F_C4B_T2F* in = &scene.quads[q].tl;
            const float* m = scene.transforms[q].m;
            for (int v = 0; v < 4; ++v) {
                V3F_C4B_T2F vertex = in[v];
                const float x = vertex.vertices.x, y = vertex.vertices.y, z = vertex.vertices.z;
                vertex.vertices.x = m[0] * x + m[4] * y + m[8] * z + m[12];
                vertex.vertices.y = m[1] * x + m[5] * y + m[9] * z + m[13];
                vertex.vertices.z = m[2] * x + m[6] * y + m[10] * z + m[14];
                out[filled++] = vertex;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloorTransformAndWrite)->Unit(benchmark::kMillisecond);

// The whole frame including GL submission on llvmpipe (buffer uploads, the
// draws and the software rasteriser finishing them).
void BM_RenderWithGLSubmission(benchmark::State& state)
{
    HeadlessGLContext context;
    if (!context.create(256, 256)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    RenderState::initialize();
    GL::invalidateStateCache();
    auto renderer = std::make_unique<Renderer>();
    RenderEnvironment::setRenderer(renderer.get());
    renderer->initGLView();
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    auto* texture = new Texture2D();
    const uint8_t white[4] = {255, 255, 255, 255};
    texture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
    Scene scene(texture->getName(), programState);
    size_t draws = 0;
    for (auto _ : state) {
        for (auto& cmd : scene.commands)
            renderer->addCommand(&cmd);
        renderer->clearDrawStats();
        renderer->render();
        glFinish();
        draws = static_cast<size_t>(renderer->getDrawnBatches());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draws"] = static_cast<double>(draws);
    RenderEnvironment::setRenderer(nullptr);
    renderer.reset();
    texture->release();
}
BENCHMARK(BM_RenderWithGLSubmission)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

namespace {
// Breakdown: filing the commands alone.
void BM_QueueOnly(benchmark::State& state)
{
    auto renderer = std::make_unique<Renderer>();
    Scene scene(7, fakeState());
    for (auto _ : state) {
        for (auto& cmd : scene.commands)
            renderer->addCommand(&cmd);
        renderer->clean();
    }
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueOnly)->Unit(benchmark::kMillisecond);
} // namespace
