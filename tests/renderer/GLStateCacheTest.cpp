/*
 * Checks that the GL:: wrappers skip calls that would change nothing, and that what they remember
 * stays in step with the driver. Counting is on from set-up, so a test performs a few binds or
 * switches and compares the number of real GL calls, often alongside a glGet query or the cache's
 * own getter. RenderState is initialised first because blendFunc also writes to its default state
 * block.
 */
#include "renderer/GLStateCache.h"
#include "base/GLCalls.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        RenderState::initialize();
        GL::invalidateStateCache();
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
    }
    void TearDown() override
    {
        GLCallCounter::setEnabled(false);
        GL::invalidateStateCache();
        // Blending is switched off while RenderState still has the default block that blendFunc
        // writes to.
        GL::blendFunc(GL_ONE, GL_ZERO);
        RenderState::finalize();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(GLStateCacheTest, BlendPairOneZeroMeansOffAndRepeatsAreSkipped)
{
    auto* d = RenderState::StateBlock::defaultState;
    // ONE, ZERO gives source x 1 + target x 0, the same as no blending, so the pair turns GL_BLEND
    // off.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(d->isBlendEnabled());

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(d->isBlendEnabled());
    EXPECT_EQ(d->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(d->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    const auto before = GLCallCounter::count(GLCall::BlendFunc) + GLCallCounter::count(GLCall::Enable);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLCallCounter::count(GLCall::BlendFunc) + GLCallCounter::count(GLCall::Enable), before);
}

TEST_F(GLStateCacheTest, TexturesAreRememberedPerUnitNotPerTarget)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    GL::bindTexture2DN(3, t);
    GL::bindTexture2DN(3, t);
    // The target differs but the unit and name match, so this call is skipped as well. The one
    // real bind is the first.
    GL::bindTextureN(3, t, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 1u);
    EXPECT_EQ(GL::boundTexture(3), static_cast<int32_t>(t));

    // GL may hand out the deleted name again. A unit that still remembered it would skip the bind
    // of the new texture, so deletion sets the entry to -1.
    GL::deleteTexture(t);
    EXPECT_EQ(GL::boundTexture(3), -1);
    glGenTextures(1, &t);
    GL::bindTexture2DN(3, t);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 2u);
    // Binding on the unit already active makes no glActiveTexture.
    EXPECT_EQ(GLCallCounter::count(GLCall::ActiveTexture), 1u);
    GL::deleteTexture(t);
}

TEST_F(GLStateCacheTest, UnitsAboveFifteenAreRefused)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    // Units run from 0 to 15. A refused unit makes no GL call, so the single bind counted below is
    // unit 15's.
    EXPECT_FALSE(GL::bindTextureN(16, t));
    EXPECT_FALSE(GL::bindTextureN(1000, t));
    EXPECT_TRUE(GL::bindTextureN(15, t));
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 1u);
    EXPECT_EQ(GL::boundTexture(16), -1);
    GL::deleteTexture(t);
}

TEST_F(GLStateCacheTest, VertexAttribArraysSwitchOnlyWhatChanged)
{
    GL::enableVertexAttribs(3);
    GLCallCounter::reset();
    // 3 is binary 011 and 7 is 111: only array 2 is new, hence one enable. Going to 0 then turns
    // off all three.
    GL::enableVertexAttribs(7);
    EXPECT_EQ(GLCallCounter::count(GLCall::EnableVertexAttribArray), 1u);
    GLint on = 0;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(on, GL_TRUE);
    GL::enableVertexAttribs(0);
    EXPECT_EQ(GLCallCounter::count(GLCall::DisableVertexAttribArray), 3u);
    EXPECT_EQ(GL::enabledVertexAttribs(), 0u);
}

TEST_F(GLStateCacheTest, ProgramIsUsedAgainAfterDeletion)
{
    GLuint p = glCreateProgram();
    GL::useProgram(p);
    GL::useProgram(p);
    EXPECT_EQ(GLCallCounter::count(GLCall::UseProgram), 1u);
    GL::deleteProgram(p);
    // It is -1 rather than 0, so the useProgram(0) that follows is a real call and GL lets go of
    // the deleted program.
    EXPECT_EQ(GL::currentProgram(), -1);
    GL::useProgram(0);
    EXPECT_EQ(GLCallCounter::count(GLCall::UseProgram), 2u);
}

TEST_F(GLStateCacheTest, VAOBindIsIgnoredWithoutShareableVAOs)
{
    RenderEnvironment::overrideShareableVAO(0);
    GL::bindVAO(5);
    EXPECT_EQ(GL::boundVAO(), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindVertexArray), 0u);
    RenderEnvironment::overrideShareableVAO(-1);
}

TEST_F(GLStateCacheTest, InvalidateForgetsBindsButKeepsActiveUnit)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    GL::bindTexture2DN(2, t);
    GL::invalidateStateCache();
    GLCallCounter::reset();
    GL::bindTexture2DN(2, t);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 1u);
    // Unit 2 is still remembered as active, so the texture is bound again without a unit switch.
    EXPECT_EQ(GLCallCounter::count(GLCall::ActiveTexture), 0u);
    GL::deleteTexture(t);
}

} // namespace
