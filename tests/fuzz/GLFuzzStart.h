#pragma once
// Start-up of the fuzz programs that need GL, made once per process from
// LLVMFuzzerInitialize: the shared headless context, a director viewing it,
// and the built-in GL programs. The programs are otherwise compiled by the
// first sprite an input makes, and compiling all of them on the software
// rasteriser takes seconds on a busy machine: time the first input would be
// charged for against the per-input timeout.
#include "2d/core/DirectorFixture.h"
#include "renderer/GLProgramCache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace e2d::test {

// The director, ready for inputs; ends the process with a message naming
// `who` when there is no headless EGL display. Says on standard error how
// long each step took, which is what a busy machine makes slow.
inline Director* startFuzzDirector(const char* who)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
    };
    const Clock::time_point start = Clock::now();
    HeadlessGLContext* gl = GLTestContext::get();
    if (!gl) {
        std::fprintf(stderr, "%s: no headless EGL display\n", who);
        std::abort();
    }
    const long long contextMs = ms(start);
    Clock::time_point step = Clock::now();
    Director* director = Director::getInstance();
    director->setOpenGLView(GLViewImpl::createWithSurface("fuzz", std::make_unique<SharedContextSurface>(gl)));
    const long long directorMs = ms(step);
    step = Clock::now();
    GLProgramCache::getInstance();
    std::fprintf(stderr, "%s: GL context %lld ms, director %lld ms, built-in programs %lld ms\n", who, contextMs,
                 directorMs, ms(step));
    return director;
}

} // namespace e2d::test
