// The GL context and the director are made once per process.
#include "RichTextMarkupFuzz.h"

#include "2d/core/DirectorFixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
const char* const kRichTextFuzzFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    HeadlessGLContext* gl = test::GLTestContext::get();
    if (!gl) {
        std::fprintf(stderr, "rich text markup: no headless EGL display\n");
        std::abort();
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(GLViewImpl::createWithSurface("fuzz", std::make_unique<test::SharedContextSurface>(gl)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runRichTextMarkupInput(data, size, kRichTextFuzzFace);
    if (!problem.empty()) {
        std::fprintf(stderr, "rich text markup: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
