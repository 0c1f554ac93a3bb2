#pragma once
// Shared set-up for renderer tests that draw: a current headless context, a
// fresh default state block and GL cache, an orthographic projection over the
// 256 x 256 surface, and everything the renderer keeps process-wide released
// again afterwards so leak checks stay meaningful.

#include "base/GLCalls.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexTypes.h"
#include "support/FakeRenderDirector.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2d::test {

class RendererGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        RenderState::initialize();
        GL::invalidateStateCache();
        Mat4::createOrthographicOffCenter(0, 256, 0, 256, -1024, 1024, &renderDirector.projections[0]);
        glViewport(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        GLCallCounter::reset();
    }

    void TearDown() override
    {
        GLCallCounter::setEnabled(false);
        // No attribute array stays on for the next test: once its buffer is
        // deleted, a draw would read the stored offset as a memory address.
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        for (GLint i = 0; i < attributes; ++i)
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        GL::invalidateStateCache();
        RenderEnvironment::overrideShareableVAO(-1);
        RenderEnvironment::overrideMapBuffer(-1);
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::blendFunc(GL_ONE, GL_ZERO);
        RenderState::finalize();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // An autoreleased RGBA8888 texture, rows given top to bottom as GL
    // expects them (row 0 is v = 0).
    static Texture2D* makeTexture(int width, int height, const std::vector<uint32_t>& rgba)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t c : rgba) {
            bytes.push_back(static_cast<uint8_t>(c >> 24));
            bytes.push_back(static_cast<uint8_t>(c >> 16));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
            bytes.push_back(static_cast<uint8_t>(c));
        }
        auto* texture = new Texture2D();
        texture->autorelease();
        EXPECT_TRUE(texture->initWithData(bytes.data(), bytes.size(), Texture2D::PixelFormat::RGBA8888, width, height,
                                          Size(static_cast<float>(width), static_cast<float>(height))));
        texture->setAliasTexParameters();
        return texture;
    }

    struct PixelProbe {
        int x;
        int y; // from the bottom, as GL counts
        uint32_t rgba;
    };

    // Checks every probe; on a mismatch keeps the frame in actual/<name>.png
    // and the failing probes (red on black) in difference/<name>.png.
    static void expectPixels(const std::string& name, const std::vector<PixelProbe>& probes)
    {
        std::vector<uint8_t> marks(GLTestContext::kWidth * GLTestContext::kHeight * 4, 0);
        bool failed = false;
        for (const auto& p : probes) {
            const uint32_t got = pixelAt(p.x, p.y);
            if (!GLTestContext::near(got, p.rgba)) {
                failed = true;
                ADD_FAILURE() << name << ": pixel (" << p.x << ", " << p.y << ") is " << std::hex << got
                              << ", expected " << p.rgba;
                const size_t at = (static_cast<size_t>(GLTestContext::kHeight - 1 - p.y) * GLTestContext::kWidth +
                                   static_cast<size_t>(p.x)) *
                                  4;
                marks[at] = 255;
                marks[at + 3] = 255;
            }
        }
        if (failed) {
            GLTestContext::writePng("actual", name, GLTestContext::get()->readPixels(), GLTestContext::kWidth,
                                    GLTestContext::kHeight);
            GLTestContext::writePng("difference", name, marks, GLTestContext::kWidth, GLTestContext::kHeight);
        }
    }

    // Pixel (x, y) with y counted from the bottom, as GL counts, packed RGBA.
    static uint32_t pixelAt(int x, int y)
    {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }

    // The director the renderer sees: a 256 x 256 orthographic projection.
    FakeRenderDirector renderDirector;
};

// A w x h quad at x, y of one colour, the texture's v running down.
inline V3F_C4B_T2F_Quad makeQuad(float x, float y, float w, float h, Color4B colour)
{
    V3F_C4B_T2F_Quad q;
    q.bl = {Vec3(x, y, 0), colour, Tex2F(0, 1)};
    q.br = {Vec3(x + w, y, 0), colour, Tex2F(1, 1)};
    q.tl = {Vec3(x, y + h, 0), colour, Tex2F(0, 0)};
    q.tr = {Vec3(x + w, y + h, 0), colour, Tex2F(1, 0)};
    return q;
}

// A renderer of its own over the shared set-up, the textured-colour program
// without a matrix, a white texture and the commands a test files (kept
// alive until the frame is drawn).
class RendererDrawTest : public RendererGLTest {
public:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        renderer = std::make_unique<Renderer>();
        RenderEnvironment::setRenderer(renderer.get());
        renderer->initGLView();
        state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        white = makeTexture(1, 1, {0xFFFFFFFF});
    }
    void TearDown() override
    {
        commands.clear();
        RenderEnvironment::setRenderer(nullptr);
        renderer.reset();
        RendererGLTest::TearDown();
    }

    std::unique_ptr<Renderer> renderer;
    GLProgramState* state = nullptr;
    Texture2D* white = nullptr;
    std::vector<std::unique_ptr<RenderCommand>> commands;
};

} // namespace e2d::test
