// Nested stencil clipping: the GL stencil state at each step, and what the
// children of a pass may draw.

#include "RendererTestSupport.h"

#include "renderer/GLProgram.h"
#include "renderer/StencilStateManager.h"

#include <array>
#include <memory>
#include <vector>

namespace e2d {
namespace {

// Brings stencil and depth-write state to known values around each test, because the expectations
// compare exact GL state and the base fixture sets none for the stencil. The helpers draw flat
// shapes in clip space and read single pixels back.
class StencilStateManagerTest : public test::RendererGLTest {
protected:
    void SetUp() override
    {
        test::RendererGLTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before going on to GL calls.
        if (IsSkipped() || HasFatalFailure())
            return;
        glDisable(GL_STENCIL_TEST);
        // glClear obeys the stencil write mask, so all eight bits are opened before the buffer is
        // cleared.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // The base set-up leaves depth writes off. They are turned on so that a test can see the
        // manager switch them off for the shape and on again afterwards.
        glDepthMask(GL_TRUE);
    }

    void TearDown() override
    {
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
        test::RendererGLTest::TearDown();
    }

    static GLint stencilInt(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // A rectangle in clip coordinates (-1..1), flat colour.
    static void drawClipRect(float x0, float y0, float x1, float y1, const Color4F& color)
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
        ASSERT_NE(program, nullptr);
        program->use();
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), color.r, color.g, color.b, color.a);
        program->setUniformLocationWithMatrix4fv(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX),
                                                 Mat4::IDENTITY.m, 1);
        const GLfloat corners[] = {x0, y0, x1, y0, x1, y1, x0, y1};
        GL::bindVAO(0);
        // With no buffer bound, the attribute pointer is a plain memory address. The corners live
        // on this stack frame, which is enough because the draw call reads them before the
        // function returns.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        GL::blendFunc(GL_ONE, GL_ZERO);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }

    // readPixelRGBA counts rows from the top, so a GL row is flipped: glY = 128 becomes 255 - 128
    // = 127.
    static std::uint32_t at(int x, int glY)
    {
        return test::GLTestContext::get()->readPixelRGBA(x, test::GLTestContext::kHeight - 1 - glY);
    }
};

constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlack = 0x000000FF;

TEST_F(StencilStateManagerTest, TheSurfaceHasEightStencilBits)
{
    EXPECT_GE(stencilInt(GL_STENCIL_BITS), 8);
}

TEST_F(StencilStateManagerTest, NestedLevelsUseTheirOwnBitAndTestAllBelow)
{
    StencilStateManager outer;
    StencilStateManager inner;
    EXPECT_EQ(outer.getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(outer.isInverted());
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

    outer.onBeforeVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(stencilInt(GL_STENCIL_WRITEMASK) & 0xFF, 0x1);
    // GL_NEVER fails every fragment, so the shape puts out no colour and only the fail operation
    // touches the stencil, here through bit 0x1.
    EXPECT_EQ(stencilInt(GL_STENCIL_FUNC), GL_NEVER);
    EXPECT_EQ(stencilInt(GL_STENCIL_FAIL), GL_REPLACE);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    outer.onAfterDrawStencil();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);
    EXPECT_EQ(stencilInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(stencilInt(GL_STENCIL_REF), 0x1);
    EXPECT_EQ(stencilInt(GL_STENCIL_VALUE_MASK) & 0xFF, 0x1);
    EXPECT_EQ(stencilInt(GL_STENCIL_FAIL), GL_KEEP);

    inner.setInverted(true);
    inner.onBeforeVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 1);
    // Level 1 writes only bit 0x2, so the outer shape kept in 0x1 survives while the inner one is
    // drawn.
    EXPECT_EQ(stencilInt(GL_STENCIL_WRITEMASK) & 0xFF, 0x2);
    EXPECT_EQ(stencilInt(GL_STENCIL_FAIL), GL_ZERO); // inverted: the shape clears the bit
    inner.onAfterDrawStencil();
    // Children pass only where both low stencil bits are set, that is inside the outer level and
    // the inner one together.
    EXPECT_EQ(stencilInt(GL_STENCIL_REF), 0x3);
    EXPECT_EQ(stencilInt(GL_STENCIL_VALUE_MASK) & 0xFF, 0x3);
    inner.onAfterVisit();
    // Back to the outer level's test.
    EXPECT_EQ(stencilInt(GL_STENCIL_REF), 0x1);
    EXPECT_EQ(stencilInt(GL_STENCIL_WRITEMASK) & 0xFF, 0x1);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));

    // Closing the outermost level has to bring back the state from SetUp: test off, GL_ALWAYS and
    // the full write mask. Levels are closed innermost first.
    outer.onAfterVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(stencilInt(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(stencilInt(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StencilStateManagerTest, ChildrenDrawOnlyWhereTheShapeDrew)
{
    struct Case {
        bool inverted;
        std::uint32_t left;  // inside the shape (left half)
        std::uint32_t right; // outside it
    };
    for (const Case& c : {Case{false, kRed, kBlack}, Case{true, kBlack, kRed}}) {
        glClearColor(0, 0, 0, 1);
        // Only colour is cleared between the two rounds, so the manager itself has to prepare its
        // stencil bit, whatever the first round left there.
        glClear(GL_COLOR_BUFFER_BIT);
        StencilStateManager manager;
        manager.setInverted(c.inverted);
        manager.onBeforeVisit();
        drawClipRect(-1, -1, 0, 1, Color4F(0, 1, 0, 1)); // the shape: no colour
        manager.onAfterDrawStencil();
        drawClipRect(-1, -1, 1, 1, Color4F(1, 0, 0, 1)); // the children
        manager.onAfterVisit();
        EXPECT_TRUE(test::GLTestContext::near(at(60, 128), c.left)) << c.inverted << std::hex << " " << at(60, 128);
        EXPECT_TRUE(test::GLTestContext::near(at(200, 128), c.right)) << c.inverted << std::hex << " " << at(200, 128);
    }
}

TEST_F(StencilStateManagerTest, NestingIntersectsAndLevelsBeyondTheBitsAreUnclipped)
{
    // Eight levels, each shape a narrower band from the left: the children of
    // the innermost draw only inside every band, i.e. inside the narrowest.
    const int bits = stencilInt(GL_STENCIL_BITS);
    ASSERT_GE(bits, 8);
    std::vector<std::unique_ptr<StencilStateManager>> managers;
    // Opens one level more than there are bits. With eight bits, levels 0 to 7 end at 0.9 down to
    // 0.2, and level 8 has no bit left.
    for (int level = 0; level < bits + 1; ++level) {
        managers.push_back(std::make_unique<StencilStateManager>());
        managers.back()->onBeforeVisit();
        const float right = level < bits ? 0.9f - 0.1f * static_cast<float>(level) : -0.9f; // the last one: no bit
        drawClipRect(-1, -1, right, 1, Color4F(0, 1, 0, 1));
        managers.back()->onAfterDrawStencil();
    }
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), bits);
    drawClipRect(-1, -1, 1, 1, Color4F(1, 0, 0, 1));
    for (auto it = managers.rbegin(); it != managers.rend(); ++it)
        (*it)->onAfterVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // The narrowest band with a bit ends at 0.9 - 0.1 * (bits - 1) in clip x.
    const float edge = 0.9f - 0.1f * static_cast<float>(bits - 1);
    // With eight bits the edge is 0.2, which gives 1.2 * 0.5 * 256 = 153 after truncation, probed
    // at 149 and 157. Were the last band at -0.9 to clip, red would end near pixel 12 and the
    // first probe would fail.
    const int edgePixel = static_cast<int>((edge + 1.0f) * 0.5f * test::GLTestContext::kWidth);
    EXPECT_TRUE(test::GLTestContext::near(at(edgePixel - 4, 100), kRed)) << std::hex << at(edgePixel - 4, 100);
    EXPECT_TRUE(test::GLTestContext::near(at(edgePixel + 4, 100), kBlack)) << std::hex << at(edgePixel + 4, 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace e2d
