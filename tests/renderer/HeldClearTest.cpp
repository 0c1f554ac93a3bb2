// The surface clear whose depth and stencil half waits for the first draw
// that tests either buffer: what every draw sees must be what one plain clear
// would have left, read back from the pixels.

#include "base/GLCalls.h"
#include "platform/linux/HeadlessGLContext.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace e2d {
namespace heldclear {

constexpr std::uint32_t kBlack = 0x000000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;
constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr GLbitfield kAll = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

class HeldClearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        glc::settleHeldClear();
        resetState();
        const char* vertex = "attribute vec3 a_position; void main() { gl_Position = vec4(a_position, 1.0); }\n";
        const char* fragment =
            "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n";
        _program = glc::createProgram();
        const GLuint shaders[2] = {compile(GL_VERTEX_SHADER, vertex), compile(GL_FRAGMENT_SHADER, fragment)};
        for (GLuint shader : shaders)
            glc::attachShader(_program, shader);
        glc::bindAttribLocation(_program, 0, "a_position");
        glc::linkProgram(_program);
        for (GLuint shader : shaders)
            glc::deleteShader(shader);
        GLint linked = 0;
        glc::getProgramiv(_program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        _color = glc::getUniformLocation(_program, "u_color");
        // Everything at depth 1 and stencil 0, black.
        glc::clearColor(0, 0, 0, 1);
        glc::clearDepthf(1.0f);
        glc::clearStencil(0);
        glc::clear(kAll);
    }

    void TearDown() override
    {
        GLCallCounter::setEnabled(false);
        if (!test::GLTestContext::get())
            return;
        glc::settleHeldClear();
        resetState();
        glc::useProgram(0);
        glc::deleteProgram(_program);
    }

    static void resetState()
    {
        glc::disable(GL_DEPTH_TEST);
        glc::disable(GL_STENCIL_TEST);
        glc::disable(GL_SCISSOR_TEST);
        glc::depthMask(GL_TRUE);
        glc::depthFunc(GL_LESS);
        glc::stencilMask(0xFFFFFFFFu);
        glc::stencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        glc::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glc::clearDepthf(1.0f);
        glc::clearStencil(0);
        glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
        glc::viewport(0, 0, test::GLTestContext::kWidth, test::GLTestContext::kHeight);
    }

    static GLuint compile(GLenum type, const char* source)
    {
        const GLuint shader = glc::createShader(type);
        glc::shaderSource(shader, 1, &source, nullptr);
        glc::compileShader(shader);
        return shader;
    }

    // A quad over x in [x0, x1] (normalised device units) and the full
    // height, at device depth z (window depth (z + 1) / 2).
    void drawQuad(float x0, float x1, float z, std::uint32_t rgba)
    {
        const GLfloat corners[12] = {x0, -1, z, x1, -1, z, x0, 1, z, x1, 1, z};
        glc::useProgram(_program);
        glc::uniform4f(_color, float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                       float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::enableVertexAttribArray(0);
        glc::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, corners);
        glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glc::disableVertexAttribArray(0);
    }

    // The left and the right half of the surface, read back.
    static std::uint32_t left() { return test::GLTestContext::get()->readPixelRGBA(32, 128); }
    static std::uint32_t right() { return test::GLTestContext::get()->readPixelRGBA(224, 128); }

    GLuint _program = 0;
    GLint _color = -1;
};

// Before the frame's clear the left half holds something else (depth 0.25 or
// stencil 0x80); a draw that passes only where the clear's values are must
// cover both halves.
struct TestedBufferCase {
    const char* name;
    bool stencil;
};

class HeldClearBufferTest : public HeldClearTest, public ::testing::WithParamInterface<TestedBufferCase> {};

TEST_P(HeldClearBufferTest, WaitsForTheFirstDrawThatTestsTheBuffer)
{
    const bool stencil = GetParam().stencil;
    if (stencil) {
        glc::enable(GL_STENCIL_TEST);
        glc::stencilFunc(GL_ALWAYS, 0x80, 0xFF);
        glc::stencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    } else {
        glc::enable(GL_DEPTH_TEST);
        glc::depthFunc(GL_ALWAYS);
    }
    drawQuad(-1, 0, -0.5f, kGreen);
    resetState();

    GLCallCounter::reset();
    GLCallCounter::setEnabled(true);
    glc::clearHoldingDepthStencil(kAll);
    EXPECT_TRUE(glc::isDepthStencilClearHeld());
    // Draws that test neither buffer leave it held.
    drawQuad(-1, 1, 0, kGreen);
    EXPECT_TRUE(glc::isDepthStencilClearHeld());
    EXPECT_EQ(GLCallCounter::count(GLCall::Clear), 1u);

    // Write masks that would leave the stale values in place are current
    // now; the held part runs with the ones current at the clear.
    glc::stencilMask(0x0F);
    glc::depthMask(GL_FALSE);
    if (stencil) {
        glc::enable(GL_STENCIL_TEST);
        glc::stencilFunc(GL_EQUAL, 0, 0xFF);
    } else {
        glc::enable(GL_DEPTH_TEST);
        glc::depthFunc(GL_LESS);
    }
    drawQuad(-1, 1, 0, kRed);
    GLCallCounter::setEnabled(false);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
    EXPECT_EQ(GLCallCounter::count(GLCall::Clear), 2u);
    EXPECT_TRUE(test::GLTestContext::near(left(), kRed)) << std::hex << left();
    EXPECT_TRUE(test::GLTestContext::near(right(), kRed)) << std::hex << right();
    // The masks it changed are back.
    GLint stencilWrite = 0;
    glc::getIntegerv(GL_STENCIL_WRITEMASK, &stencilWrite);
    EXPECT_EQ(stencilWrite, 0x0F);
    GLboolean depthWrite = GL_TRUE;
    glc::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
}

INSTANTIATE_TEST_SUITE_P(Buffers, HeldClearBufferTest,
                         ::testing::Values(TestedBufferCase{"Depth", false}, TestedBufferCase{"Stencil", true}),
                         [](const ::testing::TestParamInfo<TestedBufferCase>& info) { return info.param.name; });

TEST_F(HeldClearTest, AClearOfTheHeldBuffersRunsTheHeldPartFirst)
{
    glc::clearDepthf(0.0f);
    glc::clear(GL_DEPTH_BUFFER_BIT);
    glc::clearDepthf(1.0f);
    glc::clearHoldingDepthStencil(kAll);
    // A scissored clear of the left half to depth 0.25, with other masks
    // and values current than the held ones.
    glc::enable(GL_SCISSOR_TEST);
    glc::scissor(0, 0, test::GLTestContext::kWidth / 2, test::GLTestContext::kHeight);
    glc::depthMask(GL_FALSE);
    glc::depthMask(GL_TRUE);
    glc::clearDepthf(0.25f);
    glc::clear(GL_DEPTH_BUFFER_BIT);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
    glc::disable(GL_SCISSOR_TEST);
    GLfloat clearDepth = 0;
    glc::getFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 0.25f);

    glc::enable(GL_DEPTH_TEST);
    drawQuad(-1, 1, 0, kRed); // window depth 0.5
    EXPECT_TRUE(test::GLTestContext::near(left(), kBlack)) << std::hex << left();
    EXPECT_TRUE(test::GLTestContext::near(right(), kRed)) << std::hex << right();
}

// Where the held part could not run later exactly as now, the clear is a
// plain one.
struct FallbackCase {
    const char* name;
    bool scissor;
    bool depthWrite;
    GLuint stencilWrite;
};

class HeldClearFallbackTest : public HeldClearTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(HeldClearFallbackTest, ClearsAtOnce)
{
    const FallbackCase& c = GetParam();
    drawQuad(-1, 1, 0, kGreen);
    if (c.scissor) {
        glc::enable(GL_SCISSOR_TEST);
        glc::scissor(0, 0, test::GLTestContext::kWidth / 2, test::GLTestContext::kHeight);
    }
    glc::depthMask(c.depthWrite ? GL_TRUE : GL_FALSE);
    glc::stencilMask(c.stencilWrite);
    glc::clearHoldingDepthStencil(kAll);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
    EXPECT_TRUE(test::GLTestContext::near(left(), kBlack)) << std::hex << left();
    EXPECT_TRUE(test::GLTestContext::near(right(), c.scissor ? kGreen : kBlack)) << std::hex << right();
}

INSTANTIATE_TEST_SUITE_P(Masks, HeldClearFallbackTest,
                         ::testing::Values(FallbackCase{"Scissor", true, true, 0xFFFFFFFFu},
                                           FallbackCase{"NoDepthWrite", false, false, 0xFFFFFFFFu},
                                           FallbackCase{"PartStencilWrite", false, true, 0x0Fu}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST_F(HeldClearTest, DrawsIntoAnotherFrameBufferLeaveItHeldAndDeletingItsOwnForgetsIt)
{
    GLuint renderbuffers[2] = {};
    glc::genRenderbuffers(2, renderbuffers);
    glc::bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glc::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 16, 16);
    glc::bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glc::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 16);
    GLuint fbo = 0;
    glc::genFramebuffers(1, &fbo);
    glc::bindFramebuffer(GL_FRAMEBUFFER, fbo);
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glc::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    ASSERT_EQ(glc::checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    glc::clearHoldingDepthStencil(kAll);
    glc::bindFramebuffer(GL_FRAMEBUFFER, fbo);
    glc::viewport(0, 0, 16, 16);
    glc::enable(GL_DEPTH_TEST);
    drawQuad(-1, 1, 0, kRed);
    glc::clear(GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(glc::isDepthStencilClearHeld());
    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    glc::viewport(0, 0, test::GLTestContext::kWidth, test::GLTestContext::kHeight);
    drawQuad(-1, 1, 0, kRed);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
    EXPECT_TRUE(test::GLTestContext::near(left(), kRed)) << std::hex << left();

    // Held for the frame buffer object itself, then the object goes.
    glc::bindFramebuffer(GL_FRAMEBUFFER, fbo);
    glc::clearHoldingDepthStencil(kAll);
    EXPECT_TRUE(glc::isDepthStencilClearHeld());
    glc::bindFramebuffer(GL_FRAMEBUFFER, 0);
    glc::deleteFramebuffers(1, &fbo);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
    glc::deleteRenderbuffers(2, renderbuffers);
}

TEST_F(HeldClearTest, AnotherContextNeitherRunsNorReplacesItAndDestroyingItsOwnForgetsIt)
{
    HeadlessGLContext other;
    ASSERT_TRUE(other.create(16, 16)) << other.lastError();
    glc::clearHoldingDepthStencil(kAll);
    EXPECT_TRUE(glc::isDepthStencilClearHeld());

    // Back on the shared context, draws that test depth keep their own
    // depth: the left half at 0.25 stops the red quad at 0.5.
    ASSERT_NE(test::GLTestContext::get(), nullptr);
    glc::enable(GL_DEPTH_TEST);
    glc::depthFunc(GL_ALWAYS);
    drawQuad(-1, 0, -0.5f, kGreen);
    glc::depthFunc(GL_LESS);
    drawQuad(-1, 1, 0, kRed);
    EXPECT_TRUE(test::GLTestContext::near(left(), kGreen)) << std::hex << left();
    EXPECT_TRUE(test::GLTestContext::near(right(), kRed)) << std::hex << right();
    // Its own frame clear cannot be held while the other's is: a plain one.
    glc::clearHoldingDepthStencil(kAll);
    EXPECT_TRUE(test::GLTestContext::near(left(), kBlack)) << std::hex << left();
    drawQuad(-1, 1, 0, kRed);
    EXPECT_TRUE(test::GLTestContext::near(left(), kRed)) << std::hex << left();
    EXPECT_TRUE(glc::isDepthStencilClearHeld());

    other.destroy();
    ASSERT_NE(test::GLTestContext::get(), nullptr);
    EXPECT_FALSE(glc::isDepthStencilClearHeld());
}

} // namespace heldclear
} // namespace e2d
