/*
 * Gives tests one shared off-screen GL context plus two helpers for comparing and saving what they
 * draw. The context is built on the first call to get, kept in a function static and handed out as
 * a borrowed pointer. The colour and PNG helpers work on plain pixel data and don't need the
 * context.
 */
#include "support/GLTestContext.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace e2d::test {

HeadlessGLContext* GLTestContext::get()
{
    static std::unique_ptr<HeadlessGLContext> context = [] {
        // Rasterise on the calling thread and keep no shader-cache thread:
        // the driver's worker threads make LeakSanitizer's stop-the-world
        // pass crash at exit, and tests gain nothing from them.
        ::setenv("LP_NUM_THREADS", "0", 0);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        auto c = std::make_unique<HeadlessGLContext>();
        if (!c->create(kWidth, kHeight)) {
            std::fprintf(stderr, "headless GL unavailable: %s\n", c->lastError().c_str());
            // The null is kept in the static, so a failed creation is not tried again and later
            // calls return null too.
            c.reset();
        }
        return c;
    }();
    if (context)
        context->makeCurrent();
    return context.get();
}

bool GLTestContext::near(uint32_t a, uint32_t b, int tolerance)
{
    // With tolerance 2, channels 0x10 and 0x12 match while 0x10 and 0x13 do not; one channel out
    // of range is enough to fail.
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF);
        int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

bool GLTestContext::writePng(const std::string& dir, const std::string& name, const std::vector<uint8_t>& rgba,
                             int width, int height)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A 256 by 256 image needs 262144 bytes. Checking first keeps libpng from reading past the end
    // of a short buffer; surplus bytes are ignored.
    if (ec || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::string path = dir + "/" + name + ".png";
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

} // namespace e2d::test
