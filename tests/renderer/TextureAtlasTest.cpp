/*
 * Checks quad edits, resizing and drawing on TextureAtlas. Each quad carries a number in the x of
 * its top-left vertex, so the order after an edit can be read back as a string of digits:
 * atlasWith fills an atlas, the edits run, and tags builds the string. The last two tests draw,
 * one counting the GL draw calls and one reading pixels back.
 */
#include "RendererTestSupport.h"

#include "renderer/GLProgram.h"
#include "renderer/TextureAtlas.h"

#include <string>

using namespace e2d;
using e2d::test::RendererGLTest;

namespace {

V3F_C4B_T2F_Quad taggedQuad(int tag)
{
    V3F_C4B_T2F_Quad q;
    q.tl.vertices = Vec3(static_cast<float>(tag), 0, 0);
    return q;
}

// Joins the tags without separators, so the result is unambiguous only while each tag is a single
// digit.
std::string tags(TextureAtlas* atlas)
{
    std::string out;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i)
        out += std::to_string(static_cast<int>(quads[i].tl.vertices.x));
    return out;
}

class TextureAtlasTest : public RendererGLTest {
protected:
    // Appends by writing at the index equal to the current total; count must stay within capacity,
    // because writes past it are refused.
    TextureAtlas* atlasWith(int count, ssize_t capacity = 8)
    {
        TextureAtlas* atlas = TextureAtlas::createWithTexture(makeTexture(1, 1, {0xFFFFFFFF}), capacity);
        for (int i = 0; i < count; ++i) {
            V3F_C4B_T2F_Quad q = taggedQuad(i);
            atlas->updateQuad(&q, i);
        }
        return atlas;
    }
};

TEST_F(TextureAtlasTest, QuadEditsKeepTheTotalsTheCallsPromise)
{
    TextureAtlas* atlas = atlasWith(0);
    V3F_C4B_T2F_Quad q = taggedQuad(9);
    // The total becomes the written index plus one, so quads 0 to 4 are counted although nothing
    // set them.
    atlas->updateQuad(&q, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);

    atlas = atlasWith(4);
    atlas->removeQuadAtIndex(3);
    EXPECT_EQ(tags(atlas), "012");
    V3F_C4B_T2F_Quad seven = taggedQuad(7);
    // Inserting at 1 pushes 1 and 2 up; removing two from index 1 then takes out 7 and 1.
    atlas->insertQuad(&seven, 1);
    EXPECT_EQ(tags(atlas), "0712");
    atlas->removeQuadsAtIndex(1, 2);
    EXPECT_EQ(tags(atlas), "02");
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 2>");
}

TEST_F(TextureAtlasTest, MovingRunsShiftTheQuadsBetween)
{
    TextureAtlas* atlas = atlasWith(8);
    atlas->moveQuadsFromIndex(5, 2, 1);
    EXPECT_EQ(tags(atlas), "05612347");
    atlas = atlasWith(8);
    // The target index counts in the finished order: 3 to 6 slide down by two and the run starts
    // at index 5.
    atlas->moveQuadsFromIndex(1, 2, 5);
    EXPECT_EQ(tags(atlas), "03456127");
}

TEST_F(TextureAtlasTest, ShrinkingCutsTheTotalAndOutOfRangeEditsAreRefused)
{
    TextureAtlas* atlas = atlasWith(8);
    ASSERT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    // Last index of quad 2: 2 * 4 + 1 = 9.
    EXPECT_EQ(atlas->getIndices()[2 * 6 + 5], 9);
    V3F_C4B_T2F_Quad q = taggedQuad(1);
    atlas->updateQuad(&q, 3);
    atlas->updateQuad(&q, -1);
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    // Past 16,384 quads the 16-bit indices would wrap.
    EXPECT_FALSE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, TextureAtlas::kMaxCapacity + 1), nullptr);
    EXPECT_TRUE(atlas->resizeCapacity(TextureAtlas::kMaxCapacity));
    // Vertex 3 of quad 16383 is 16383 * 4 + 3, the largest 16-bit value.
    EXPECT_EQ(atlas->getIndices()[(TextureAtlas::kMaxCapacity - 1) * 6 + 3], 65535);
}

TEST_F(TextureAtlasTest, DrawsARangeWithOneCallOnBothPaths)
{
    for (int vao : {-1, 0}) {
        RenderEnvironment::overrideShareableVAO(vao);
        TextureAtlas* atlas = atlasWith(6);
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
        // Three quads from index 2 take 3 * 6 = 18 indices. The next call would end at quad 9 of 8
        // and must add no entry.
        atlas->drawNumberOfQuads(3, 2);
        atlas->drawNumberOfQuads(3, 6); // past the capacity: refused
        GLCallCounter::setEnabled(false);
        EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({18})) << "vao " << vao;
        EXPECT_FALSE(atlas->isDirty());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TextureAtlasTest, DrawnQuadsLandOnThePixels)
{
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 256, 0, 256, -1, 1, &projection);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    TextureAtlas* atlas = atlasWith(0, 2);
    V3F_C4B_T2F_Quad q;
    const Color4B yellow(255, 255, 0, 255);
    // The quad spans x 10 to 40 and y 200 to 230, so the first pixel read is its centre and the
    // second lies outside.
    q.bl = {Vec3(10, 200, 0), yellow, Tex2F(0, 1)};
    q.br = {Vec3(40, 200, 0), yellow, Tex2F(1, 1)};
    q.tl = {Vec3(10, 230, 0), yellow, Tex2F(0, 0)};
    q.tr = {Vec3(40, 230, 0), yellow, Tex2F(1, 0)};
    atlas->updateQuad(&q, 0);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    GL::blendFunc(GL_ONE, GL_ZERO);
    atlas->drawQuads();
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(25, 215), 0xFFFF00FF));
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(50, 215), 0x000000FF));
}

} // namespace
