// The engine's hooks under the runtime: atlas page textures with their
// filters and wraps, their release, and whole-file reads.

#include "editor-support/spine/SkeletonNodeFixture.h"

#include "2d/core/TextureCache.h"
#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "editor-support/spine/runtime/data/EngineHooks.h"
#include "renderer/Texture2D.h"

#include <cstdlib>

namespace e2d {
namespace {

// Checks the engine functions that the runtime calls for its textures and files. The texture tests
// fill in a page's filter and wrap codes, create the page's texture, and read the resulting
// parameters back from GL instead of relying on what the page says. They then dispose of the
// texture and follow its reference count, which ties creation and disposal together as a pair. The
// file test reads through the same search paths that serve the fixture's images and atlas, and
// covers the inputs that yield no buffer.
class EngineHooksTest : public test::SkeletonNodeFixture {
protected:
    struct Parameters {
        GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    };

    // Asks GL itself, so the result is what sampling would use. The page must already have a
    // texture, since rendererObject is dereferenced without a check, and that texture stays bound
    // to GL_TEXTURE_2D afterwards.
    static Parameters parametersOf(const spine::AtlasPage& page)
    {
        Parameters p;
        glBindTexture(GL_TEXTURE_2D, static_cast<Texture2D*>(page.rendererObject)->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &p.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &p.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &p.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &p.wrapT);
        return p;
    }
};

TEST_F(EngineHooksTest, PageTexturesTakeTheirFiltersAndWrapsFromTheCodes)
{
    // Neither 48 nor 20 is a power of two, which is what the last two rows depend on.
    tree.write("odd.png", test::skeletons::pagePng(48, 20, {}));
    // Each row pairs the four codes with the GL values they must become. Min code 4, for example,
    // gives GL_NEAREST_MIPMAP_NEAREST on figure.png but only GL_NEAREST on odd.png, and wrap code
    // 2 gives GL_REPEAT on the first but GL_CLAMP_TO_EDGE on the second.
    const struct {
        const char* image;
        int minCode, magCode, uWrap, vWrap;
        Parameters expected;
    } rows[] = {
        {"figure.png", 1, 1, 1, 1, {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
        {"figure.png", 2, 2, 2, 0, {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT}},
        // Codes outside the table are linear.
        {"figure.png", 0, 8, 1, 2, {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT}},
        // Mipmap filters on a power-of-two page get their mipmaps.
        {"figure.png", 4, 1, 1, 1, {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
        {"figure.png", 7, 2, 1, 1, {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
        // A page of other sizes cannot have mipmaps or repeat on GL ES 2:
        // it falls back to the plain filter and clamps.
        {"odd.png", 3, 2, 2, 2, {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
        {"odd.png", 4, 1, 2, 2, {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.image) + " min " + std::to_string(row.minCode));
        // A fresh texture per row: the cache would otherwise keep the last
        // row's mipmaps.
        director->getTextureCache()->removeAllTextures();
        spine::AtlasPage page;
        page.minFilter = row.minCode;
        page.magFilter = row.magCode;
        page.uWrap = row.uWrap;
        page.vWrap = row.vWrap;
        createAtlasPageTexture(&page, row.image);
        // Has to be fatal: the size checks and parametersOf below both go through this pointer.
        ASSERT_NE(page.rendererObject, nullptr);
        auto* texture = static_cast<Texture2D*>(page.rendererObject);
        EXPECT_EQ(page.width, texture->getPixelsWide());
        EXPECT_EQ(page.height, texture->getPixelsHigh());
        // The page holds a reference of its own.
        EXPECT_EQ(texture->getReferenceCount(), 2u);
        const Parameters got = parametersOf(page);
        EXPECT_EQ(got.minFilter, row.expected.minFilter);
        EXPECT_EQ(got.magFilter, row.expected.magFilter);
        EXPECT_EQ(got.wrapS, row.expected.wrapS);
        EXPECT_EQ(got.wrapT, row.expected.wrapT);
        // Disposal gives back the page's reference and clears its pointer. The count falls from 2
        // to 1, so the texture is still alive for the check that reads it afterwards.
        disposeAtlasPageTexture(&page);
        EXPECT_EQ(page.rendererObject, nullptr);
        EXPECT_EQ(texture->getReferenceCount(), 1u);
    }
}

TEST_F(EngineHooksTest, AnImageThatCannotBeLoadedLeavesThePageEmpty)
{
    spine::AtlasPage page;
    // A width other than 0 shows that a failed load resets the size and does not just leave it
    // alone.
    page.width = 5;
    createAtlasPageTexture(&page, "missing.png");
    EXPECT_EQ(page.rendererObject, nullptr);
    EXPECT_EQ(page.width, 0);
    EXPECT_EQ(page.height, 0);
    // Neither a page without a texture nor a null page may crash. There is nothing to compare
    // here; getting past both calls is the check.
    disposeAtlasPageTexture(&page);
    createAtlasPageTexture(nullptr, "figure.png");
}

TEST_F(EngineHooksTest, FilesAreReadWholeThroughTheSearchPaths)
{
    int length = -1;
    char* bytes = readSkeletalFile("figure.atlas", &length);
    ASSERT_NE(bytes, nullptr);
    const std::string expected = test::skeletons::atlasText("figure.png", 64, 64, figureCells());
    // The length bounds the string, so the comparison does not depend on a terminating zero.
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(length)), expected);
    // The caller owns the buffer and returns it with std::free, so it must not come from new[].
    std::free(bytes);

    tree.write("empty.json", "");
    // Set back to -1 so that the check below can tell that neither the empty nor the missing file
    // wrote a length. An empty file counts as a failure here: it gives null, not a buffer of
    // length 0.
    length = -1;
    EXPECT_EQ(readSkeletalFile("empty.json", &length), nullptr);
    EXPECT_EQ(readSkeletalFile("missing.json", &length), nullptr);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(readSkeletalFile(nullptr, &length), nullptr);
}

} // namespace
} // namespace e2d
