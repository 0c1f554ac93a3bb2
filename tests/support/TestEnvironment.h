#pragma once
// What a test does when the machine lacks something it needs (an EGL
// display, a font, a virtual X server): on a developer's machine it skips;
// where E2D_CI is set (the CI gate sets it) the machine is meant to have
// everything, so the same gap fails the test instead of hiding it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace e2d::test {

// True when E2D_CI is set to anything but "" or "0".
inline bool missingDependenciesFail()
{
    const char* ci = std::getenv("E2D_CI");
    return ci && *ci && std::strcmp(ci, "0") != 0;
}

} // namespace e2d::test

// Skips (or, under E2D_CI, fails) the current test; use where GTEST_SKIP would go.
#define E2D_MISSING_DEPENDENCY(reason)                                                                                 \
    do {                                                                                                               \
        if (::e2d::test::missingDependenciesFail())                                                                    \
            GTEST_FAIL() << (reason) << " (E2D_CI is set: this machine must have it)";                                 \
        else                                                                                                           \
            GTEST_SKIP() << (reason);                                                                                  \
    } while (0)
