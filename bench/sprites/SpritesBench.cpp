// Moving sprites: N sprites of one texture move around an 800 x 600 frame,
// each moved every frame, and glFinish ends every frame so the rasteriser's
// work counts. The engine draws the scene through the director (headless
// EGL); the SDL2 renderer draws the same scene in the same binary
// (SDL_VIDEODRIVER=offscreen, linear filtering). 30 warm-up frames, then the
// median of 150 timed frames; ns_per_sprite divides it by N.
//
// Scenes: N = 0 (the empty frame), 1, 200 (the demo world's monster count),
// 10,000, 50,000; 26 x 37 sprites and 2 x 2 sprites (where the CPU decides
// the frame); each under two motions, "fall" and "drift" (see Motion), named
// BM_<program>/<motion>/<N>/<side>. Run engine and SDL2 cases in separate
// processes (--benchmark_filter) so each owns its GL context;
// tools/bench-peers.sh does that and adds the third peer.

#include "2d/core/Director.h"
#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/HeadlessGLContext.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#if E2D_BENCH_WITH_SDL2
#include <SDL.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// E2D_BENCH_FRAMES=N times N frames after N / 5 warm-up frames instead (a
// profiler's run).
int framesFromEnvironment(int fallback)
{
    const char* text = std::getenv("E2D_BENCH_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 && frames <= 100000 ? frames : fallback;
}
const int kTimedFrames = framesFromEnvironment(150);
const int kWarmUpFrames = kTimedFrames == 150 ? 30 : std::max(1, kTimedFrames / 5);

// The sprite image: opaque body, a transparent border and a colour ramp, so
// blending and filtering do real work.
std::vector<std::uint8_t> spritePixels(int w, int h)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            const bool edge = w > 2 && (x == 0 || y == 0 || x == w - 1 || y == h - 1);
            p[0] = static_cast<std::uint8_t>(255 * x / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(255 * y / std::max(1, h - 1));
            p[2] = 200;
            p[3] = edge ? 0 : 255;
        }
    return rgba;
}

// How the sprites move; every program runs the same motion from the same
// start, so a motion gives each of them the same work.
// - Fall: sprites start anywhere with speeds of -5..5 pixels a frame, fall
//   under gravity and bounce off the bottom edge; after the warm-up they
//   crowd the bottom 200 rows of the frame.
// - Drift: sprites start anywhere (another seed) with speeds of -3..3 pixels
//   a frame, keep them and bounce off all four edges, so they stay spread
//   over the whole frame.
enum class Motion { Fall, Drift };

struct Mover {
    float x, y, vx, vy;
};

std::vector<Mover> makeMovers(int n, Motion motion)
{
    std::vector<Mover> movers(static_cast<size_t>(n));
    std::uint32_t seed = motion == Motion::Fall ? 12345u : 67890u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float speed = motion == Motion::Fall ? 5.0f : 3.0f;
    for (Mover& m : movers)
        m = {next() * kWidth, next() * kHeight, next() * 2.0f * speed - speed, next() * 2.0f * speed - speed};
    return movers;
}

inline void step(Mover& m, Motion motion)
{
    m.x += m.vx;
    m.y += m.vy;
    if (m.x < 0 || m.x > kWidth) {
        m.vx = -m.vx;
        m.x = std::clamp(m.x, 0.0f, static_cast<float>(kWidth));
    }
    if (motion == Motion::Drift) {
        if (m.y < 0 || m.y > kHeight) {
            m.vy = -m.vy;
            m.y = std::clamp(m.y, 0.0f, static_cast<float>(kHeight));
        }
        return;
    }
    m.vy -= 0.5f;
    if (m.y < 0) {
        m.vy = 8.0f + (m.vx > 0 ? m.vx : -m.vx);
        m.y = 0;
    } else if (m.y > kHeight) {
        m.vy = 0;
        m.y = kHeight;
    }
}

struct FrameTimes {
    std::vector<double> ms;
    double median()
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

void report(benchmark::State& state, FrameTimes& times, int sprites)
{
    const double median = times.median();
    state.counters["frame_ms"] = median;
    state.counters["ns_per_sprite"] = sprites > 0 ? median * 1e6 / sprites : 0.0;
    state.counters["sprites"] = sprites;
}

// --- the engine --------------------------------------------------------------

e2d::Director* engineDirector()
{
    static e2d::Director* director = [] {
        e2d::Director* d = e2d::Director::getInstance();
        e2d::GLViewImpl* view = e2d::GLViewImpl::createHeadless("bench-sprites", kWidth, kHeight);
        if (!view)
            return static_cast<e2d::Director*>(nullptr);
        d->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, e2d::ResolutionPolicy::LETTERBOX);
        d->setAnimationInterval(1.0f / 60.0f);
        d->runWithScene(e2d::Scene::create());
        return d;
    }();
    return director;
}

// The sprites' texture: w x h pixels of the benchmark's picture, taken as
// premultiplied, as the engine takes every RGBA image it loads from a file
// (it premultiplies them on loading). The sprites then blend with the
// floor's pair (one, one minus source alpha) over the floor's bytes: the two
// draw the same pixels. Taken as straight alpha instead, the engine would
// blend with source alpha, a multiply per pixel the floor does not do.
e2d::Texture2D* makeSpriteTexture(int w, int h)
{
    const std::vector<std::uint8_t> pixels = spritePixels(w, h);
    auto* image = new e2d::Image();
    auto* texture = new e2d::Texture2D();
    if (!image->initWithRawData(pixels.data(), static_cast<std::int64_t>(pixels.size()), w, h, 8, true) ||
        !texture->initWithImage(image->getTextureSource()))
        std::abort();
    image->release();
    texture->setAntiAliasTexParameters();
    return texture;
}

// Runs the warm-up frames, then one frame per iteration, timing each.
template <typename Frame> FrameTimes timeFrames(benchmark::State& state, Frame&& frame)
{
    FrameTimes times;
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000.0);
    }
    return times;
}

void BM_Engine(benchmark::State& state, Motion motion)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const int w = side == 2 ? 2 : 26, h = side == 2 ? 2 : 37;
    e2d::Director* director = engineDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    e2d::Texture2D* texture = makeSpriteTexture(w, h);
    e2d::Scene* scene = e2d::Scene::create();
    std::vector<Mover> movers = makeMovers(n, motion);
    std::vector<e2d::Sprite*> sprites;
    sprites.reserve(movers.size());
    for (const Mover& m : movers) {
        e2d::Sprite* sprite = e2d::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(e2d::Vec2(0.5f, 0.0f));
        sprite->setPosition(m.x, m.y);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    director->replaceScene(scene);

    auto frame = [&]() {
        for (size_t i = 0; i < movers.size(); ++i) {
            step(movers[i], motion);
            sprites[i]->setPosition(movers[i].x, movers[i].y);
        }
        director->mainLoop();
        ::glFinish();
    };
    FrameTimes times = timeFrames(state, frame);
    report(state, times, n);
    director->replaceScene(e2d::Scene::create());
    director->mainLoop();
    texture->release();
}

// A still layer: the same N sprites placed once in SpriteBatchNodes (12,500
// each: a batch holds at most 16,384 quads) and never moved. A batch keeps their quads in its own buffer and asks its
// children nothing while none is marked dirty, so a frame does no per-sprite work for them; set beside BM_Engine
// (which moves every sprite) to see what moving costs the engine.
void BM_EngineStatic(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const int w = side == 2 ? 2 : 26, h = side == 2 ? 2 : 37;
    e2d::Director* director = engineDirector();
    if (!director) {
        state.SkipWithError("no headless GL view");
        return;
    }
    e2d::Texture2D* texture = makeSpriteTexture(w, h);
    e2d::Scene* scene = e2d::Scene::create();
    constexpr int kPerBatch = 12500;
    e2d::SpriteBatchNode* layer = nullptr;
    int inLayer = kPerBatch;
    for (const Mover& m : makeMovers(n, Motion::Fall)) {
        if (inLayer == kPerBatch) {
            layer = e2d::SpriteBatchNode::createWithTexture(texture, kPerBatch);
            scene->addChild(layer);
            inLayer = 0;
        }
        ++inLayer;
        e2d::Sprite* sprite = e2d::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(e2d::Vec2(0.5f, 0.0f));
        sprite->setPosition(m.x, m.y);
        layer->addChild(sprite);
    }
    director->replaceScene(scene);

    auto frame = [&]() {
        director->mainLoop();
        ::glFinish();
    };
    FrameTimes times = timeFrames(state, frame);
    report(state, times, n);
    state.SetLabel("peer: BM_Engine/fall (the same sprites moving)");
    director->replaceScene(e2d::Scene::create());
    director->mainLoop();
    texture->release();
}

// --- the floor: one vertex buffer, one draw, in GL ES 2 ----------------------

GLuint compileShader(GLenum type, const char* source)
{
    GLuint shader = ::glCreateShader(type);
    ::glShaderSource(shader, 1, &source, nullptr);
    ::glCompileShader(shader);
    GLint ok = 0;
    ::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// The least any sprite renderer can do for this scene: each frame the CPU
// writes four vertices per sprite (position, texture coordinate) into one
// array, uploads it into one buffer and draws every sprite with one call over
// a fixed index buffer, same texture, same blending, same filtering.
void BM_Floor(benchmark::State& state, Motion motion)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const int w = side == 2 ? 2 : 26, h = side == 2 ? 2 : 37;
    static e2d::HeadlessGLContext context;
    if (!context.isValid() && !context.create(kWidth, kHeight)) {
        state.SkipWithError(context.lastError().c_str());
        return;
    }
    const char* vertexSource =
        "attribute vec2 a_position; attribute vec2 a_texCoord; varying vec2 v_texCoord;\n"
        "void main() { v_texCoord = a_texCoord;\n"
        "  gl_Position = vec4(a_position.x / 400.0 - 1.0, a_position.y / 300.0 - 1.0, 0.0, 1.0); }\n";
    const char* fragmentSource = "precision mediump float; varying vec2 v_texCoord; uniform sampler2D u_texture;\n"
                                 "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";
    GLuint program = ::glCreateProgram();
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    ::glAttachShader(program, vs);
    ::glAttachShader(program, fs);
    ::glBindAttribLocation(program, 0, "a_position");
    ::glBindAttribLocation(program, 1, "a_texCoord");
    ::glLinkProgram(program);
    GLint linked = 0;
    ::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!vs || !fs || !linked) {
        state.SkipWithError("floor shaders failed");
        return;
    }
    ::glUseProgram(program);
    ::glUniform1i(::glGetUniformLocation(program, "u_texture"), 0);

    GLuint texture = 0;
    ::glGenTextures(1, &texture);
    ::glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<std::uint8_t> pixels = spritePixels(w, h);
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ::glViewport(0, 0, kWidth, kHeight);

    // Draws of more than 16,383 quads go out in runs of 16-bit indices.
    constexpr int kQuadsPerDraw = 16383;
    std::vector<GLushort> indices(static_cast<size_t>(kQuadsPerDraw) * 6);
    for (int q = 0; q < kQuadsPerDraw; ++q) {
        const auto b = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {b,
                                  static_cast<GLushort>(b + 1),
                                  static_cast<GLushort>(b + 2),
                                  static_cast<GLushort>(b + 3),
                                  static_cast<GLushort>(b + 2),
                                  static_cast<GLushort>(b + 1)};
        std::copy(quad, quad + 6, &indices[static_cast<size_t>(q) * 6]);
    }
    GLuint buffers[2] = {};
    ::glGenBuffers(2, buffers);
    ::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    ::glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                   GL_STATIC_DRAW);
    ::glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    struct Vertex {
        float x, y, u, v;
    };
    std::vector<Vertex> vertices(static_cast<size_t>(n) * 4);
    ::glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(1, vertices.size()) * sizeof(Vertex)),
                   nullptr, GL_DYNAMIC_DRAW);
    ::glEnableVertexAttribArray(0);
    ::glEnableVertexAttribArray(1);
    std::vector<Mover> movers = makeMovers(n, motion);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);

    auto frame = [&]() {
        ::glClearColor(0, 0, 0, 1);
        ::glClear(GL_COLOR_BUFFER_BIT);
        Vertex* out = vertices.data();
        for (Mover& m : movers) {
            step(m, motion);
            const float x1 = m.x - fw * 0.5f, y1 = m.y, x2 = x1 + fw, y2 = y1 + fh;
            out[0] = {x1, y1, 0, 1};
            out[1] = {x2, y1, 1, 1};
            out[2] = {x1, y2, 0, 0};
            out[3] = {x2, y2, 1, 0};
            out += 4;
        }
        if (n > 0)
            ::glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                              vertices.data());
        for (int first = 0; first < n; first += kQuadsPerDraw) {
            const int quads = std::min(kQuadsPerDraw, n - first);
            const auto offset = static_cast<size_t>(first) * 4 * sizeof(Vertex);
            ::glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
            ::glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                    reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
            ::glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        ::glFinish();
    };
    FrameTimes times = timeFrames(state, frame);
    report(state, times, n);
    ::glDeleteBuffers(2, buffers);
    ::glDeleteTextures(1, &texture);
    ::glDeleteProgram(program);
    ::glDeleteShader(vs);
    ::glDeleteShader(fs);
}

// --- the SDL2 renderer -------------------------------------------------------

#if E2D_BENCH_WITH_SDL2
void BM_SDL2(benchmark::State& state, Motion motion)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const int w = side == 2 ? 2 : 26, h = side == 2 ? 2 : 37;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench-sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    auto glFinishProc = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (!renderer || !glFinishProc) {
        state.SkipWithError(SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(info.name ? info.name : "?");
    const std::vector<std::uint8_t> pixels = spritePixels(w, h);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<Mover> movers = makeMovers(n, motion);

    auto frame = [&]() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (Mover& m : movers) {
            step(m, motion);
            // Same placement as the engine's: anchored at the bottom centre,
            // y up.
            const SDL_FRect dst{m.x - w * 0.5f, kHeight - m.y - h, static_cast<float>(w), static_cast<float>(h)};
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
        SDL_RenderPresent(renderer);
        glFinishProc();
    };
    FrameTimes times = timeFrames(state, frame);
    report(state, times, n);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
#endif

// Every scene, each frame timed by hand.
void movingScenes(benchmark::internal::Benchmark* b)
{
    for (int side : {26, 2})
        for (int n : {0, 1, 200, 10000, 50000})
            if (n > 0 || side == 26)
                b->Args({n, side});
    b->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Engine, fall, Motion::Fall)->Apply(movingScenes);
BENCHMARK_CAPTURE(BM_Engine, drift, Motion::Drift)->Apply(movingScenes);
BENCHMARK(BM_EngineStatic)
    ->Args({50000, 2})
    ->Args({50000, 26})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, fall, Motion::Fall)->Apply(movingScenes);
BENCHMARK_CAPTURE(BM_Floor, drift, Motion::Drift)->Apply(movingScenes);
#if E2D_BENCH_WITH_SDL2
BENCHMARK_CAPTURE(BM_SDL2, fall, Motion::Fall)->Apply(movingScenes);
BENCHMARK_CAPTURE(BM_SDL2, drift, Motion::Drift)->Apply(movingScenes);
#endif

} // namespace

BENCHMARK_MAIN();
