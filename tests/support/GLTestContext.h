#pragma once
// A process-wide headless GL context for tests that draw. The first call
// creates it; GL tests start with E2D_REQUIRE_GL(), which skips when no EGL
// display can be opened (and fails under E2D_CI, see TestEnvironment.h).

#include "platform/linux/HeadlessGLContext.h"
#include "support/TestEnvironment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d::test {

class GLTestContext {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    // The shared context, made current; null when it cannot be created.
    static HeadlessGLContext* get();

    // True when two RGBA colours differ by at most `tolerance` per channel.
    static bool near(uint32_t a, uint32_t b, int tolerance = 2);

    // Writes an RGBA8 image (rows top to bottom) to <dir>/<name>.png, creating
    // the folder; used to keep actual/ and difference/ images of a failed
    // golden comparison. Returns false when the file cannot be written.
    static bool writePng(const std::string& dir, const std::string& name, const std::vector<uint8_t>& rgba, int width,
                         int height);
};

} // namespace e2d::test

#define E2D_REQUIRE_GL()                                                                                               \
    do {                                                                                                               \
        if (!::e2d::test::GLTestContext::get())                                                                        \
            E2D_MISSING_DEPENDENCY("no headless EGL display on this machine");                                         \
    } while (0)
