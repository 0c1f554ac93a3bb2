// The GL context and the director are made once per process.
#include "RichTextMarkupFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Every input gets this face as its default, so the font file has to be present at this path.
const char* const kRichTextFuzzFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls the initializer before any input, so layout finds its director ready.
    e2d::test::startFuzzDirector("rich text markup");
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
