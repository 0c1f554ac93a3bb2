// The GL context, the director and the sheet texture are made once per
// process; every input then runs against the same texture.
#include "SpriteSheetFuzz.h"

#include "2d/core/TextureCache.h"
#include "fuzz/GLFuzzStart.h"
#include "support/TempTree.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

e2d::Texture2D* g_texture = nullptr;
std::string g_animationFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    Director* director = test::startFuzzDirector("sprite sheet");
    // Lives as long as the process.
    static test::TempTree tree;
    const fixtures::Bytes png = fixtures::png(spriteSheetFuzzPixels());
    tree.write("sheet.png", std::string(png.begin(), png.end()));
    g_texture = director->getTextureCache()->addImage(tree.path("sheet.png"));
    if (!g_texture) {
        std::fprintf(stderr, "sprite sheet: the sheet texture did not load\n");
        std::abort();
    }
    g_texture->retain();
    g_animationFile = tree.path("animations.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runSpriteSheetInput(data, size, g_texture, g_animationFile);
    if (!problem.empty()) {
        std::fprintf(stderr, "sprite sheet: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
