/*
 * Tests the shared store of GL programs: building the built-in ones, rebuilding them on request or
 * on events, keeping linked programs for a later cache, and adding programs under a key. A
 * GLProgram object and the GL program name it holds are tracked separately throughout: an
 * unchanged pointer with a changed name means rebuilt in place. Each test gets a fresh cache,
 * because TearDown destroys the singleton and then empties the autorelease pool.
 */
#include "renderer/GLProgramCache.h"
#include "base/GLCalls.h"
#include "base/events/EventDispatcher.h"
#include "renderer/GLProgram.h"
#include "renderer/RenderEnvironment.h"
#include "support/FakeRenderDirector.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2d;

namespace {

class GLProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override { E2D_REQUIRE_GL(); }
    void TearDown() override
    {
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(GLProgramCacheTest, EveryBuiltinProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->size(), 37u);
    for (int type = 0; type < GLProgramCache::kTypeMax; ++type) {
        const char* name = GLProgramCache::nameForType(type);
        ASSERT_NE(name, nullptr);
        GLProgram* program = cache->getGLProgram(name);
        ASSERT_NE(program, nullptr) << name;
        EXPECT_NE(program->getProgram(), 0u) << name << " did not link";
        // Programs built from shader files are stored under keys joined with '+', so a built-in
        // name without one cannot collide with them.
        EXPECT_EQ(std::string(name).find('+'), std::string::npos);
    }
    // An index past the last type gives null instead of reading beyond the names.
    EXPECT_EQ(GLProgramCache::nameForType(37), nullptr);
}

TEST_F(GLProgramCacheTest, ReloadKeepsObjectsAndRenewsAllButTheGreyscaleGamePrograms)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* textured = cache->getGLProgram("ShaderPositionTextureColor");
    GLProgram* mabi = cache->getGLProgram("Shader_mabi");
    // The GL names are noted before the reload because the GLProgram objects stay the same; only a
    // new name shows that a program was rebuilt.
    const GLuint texturedName = textured->getProgram();
    const GLuint mabiName = mabi->getProgram();
    cache->reloadDefaultGLPrograms();
    // Same object, new GL name: pointers that others hold to the program stay valid across a
    // reload.
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTextureColor"), textured);
    EXPECT_NE(textured->getProgram(), texturedName);
    EXPECT_NE(textured->getProgram(), 0u);
    EXPECT_EQ(cache->getGLProgram("Shader_mabi"), mabi);
    EXPECT_EQ(mabi->getProgram(), mabiName);
}

TEST_F(GLProgramCacheTest, LightReloadRebuildsOnlyTheLitPrograms)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLuint before[GLProgramCache::kTypeMax];
    for (int t = 0; t < GLProgramCache::kTypeMax; ++t)
        before[t] = cache->getGLProgram(GLProgramCache::nameForType(t))->getProgram();
    RenderEnvironment::setMaxSupportLightsInShader(2, 0, 3);
    cache->reloadDefaultGLProgramsRelativeToLights();
    // The limits are a static setting that would carry over into later tests, so they are put back
    // at once.
    RenderEnvironment::setMaxSupportLightsInShader(-1, -1, -1);
    for (int t = 0; t < GLProgramCache::kTypeMax; ++t) {
        GLProgram* p = cache->getGLProgram(GLProgramCache::nameForType(t));
        // The lit programs are one unbroken run of type values, so a type inserted between these
        // two ends would count as lit here.
        const bool lit =
            t >= GLProgramCache::kType3DPositionNormal && t <= GLProgramCache::kType3DSkinPositionBumpedNormalTex;
        // Comparing with `lit` checks both directions: lit programs must get a new GL name and the
        // others must keep theirs.
        EXPECT_EQ(p->getProgram() != before[t], lit) << GLProgramCache::nameForType(t);
        EXPECT_NE(p->getProgram(), 0u) << GLProgramCache::nameForType(t);
    }
    // With the limits back at -1, the defines carry a spot light count of 1.
    EXPECT_NE(GLProgramCache::makeLightDefines().find("#define MAX_SPOT_LIGHT_NUM 1 \n"), std::string::npos);
}

TEST_F(GLProgramCacheTest, EventsRebuildProgramsUntilTheCacheIsGone)
{
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    GLProgramCache* cache = nullptr;
    {
        // The director exists only while the cache is created, which is when the cache has to find
        // the dispatcher. The events sent later show that it no longer needs the director by then.
        test::FakeRenderDirector director;
        director.eventDispatcher = dispatcher;
        cache = GLProgramCache::getInstance();
    }
    GLProgram* lit = cache->getGLProgram("Shader3DPositionNormal");
    GLProgram* plain = cache->getGLProgram("ShaderPositionColor");
    GLProgram* mabi = cache->getGLProgram("Shader_mabi");
    const GLuint litName = lit->getProgram(), plainName = plain->getProgram(), mabiName = mabi->getProgram();

    // This event renews the lit program and leaves the plain one alone; the one below renews the
    // plain one too, but not Shader_mabi.
    dispatcher->dispatchCustomEvent("config_file_loaded");
    EXPECT_NE(lit->getProgram(), litName);
    EXPECT_EQ(plain->getProgram(), plainName);

    dispatcher->dispatchCustomEvent("event_renderer_recreated");
    EXPECT_NE(plain->getProgram(), plainName);
    EXPECT_NE(plain->getProgram(), 0u);
    EXPECT_EQ(mabi->getProgram(), mabiName);

    // The cache has to remove its listeners here, since the next dispatch would otherwise call
    // into a destroyed object. The test's own reference keeps the dispatcher alive until after
    // that.
    GLProgramCache::destroyInstance();
    dispatcher->dispatchCustomEvent("config_file_loaded"); // nobody listens any more
    dispatcher->release();
}

// Test programs keep the linked built-in programs past their objects
// (tests/KeepLinkedPrograms.cpp): a new cache gets the same GL programs back,
// with every uniform zero as after a fresh link; a program object still held
// elsewhere keeps its GL program until it goes too.
TEST_F(GLProgramCacheTest, LinkedProgramsOutliveTheirObjectsWithUniformsZeroed)
{
    ASSERT_TRUE(GLProgramCache::keepsLinkedPrograms());
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* outline = cache->getGLProgram("ShaderLabelOutline");
    GLProgram* held = cache->getGLProgram("ShaderPositionColor");
    const GLuint outlineName = outline->getProgram(), heldName = held->getProgram();
    outline->use();
    // Values other than zero are set on purpose, so that the zeros read back later can only come
    // from a reset.
    outline->setUniformLocationWith4f(outline->getUniformLocation("u_effectColor"), 1.0f, 0.5f, 0.25f, 1.0f);
    outline->setUniformLocationWith1i(outline->getUniformLocation("u_effectType"), 3);
    outline->setUniformLocationWith1i(outline->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), 5);
    held->retain();

    const size_t keptBefore = GLProgramCache::keptLinkedPrograms();
    GLProgramCache::destroyInstance();
    // All the built-in programs enter the store except the one still held by `held`, hence the -1.
    EXPECT_EQ(GLProgramCache::keptLinkedPrograms(), keptBefore + GLProgramCache::kTypeMax - 1);
    EXPECT_EQ(held->getProgram(), heldName);

    cache = GLProgramCache::getInstance();
    // The new cache takes the kept programs back out, so the store returns to its earlier size.
    // ShaderPositionColor was not among them and has to be linked anew, as checked below.
    EXPECT_EQ(GLProgramCache::keptLinkedPrograms(), keptBefore);
    outline = cache->getGLProgram("ShaderLabelOutline");
    ASSERT_EQ(outline->getProgram(), outlineName);
    // Filled with nines so that a query that wrote nothing would not look like zeroed uniforms.
    GLfloat colour[4] = {9, 9, 9, 9};
    glc::getUniformfv(outlineName, outline->getUniformLocation("u_effectColor"), colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 0.0f);
    GLint effect = 9, sampler = 9;
    glc::getUniformiv(outlineName, outline->getUniformLocation("u_effectType"), &effect);
    glc::getUniformiv(outlineName, outline->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), &sampler);
    EXPECT_EQ(effect, 0);
    EXPECT_EQ(sampler, 0); // unit 0, as every new program sets it
    EXPECT_NE(outline->getUniform("u_textColor"), nullptr);

    GLProgram* plain = cache->getGLProgram("ShaderPositionColor");
    EXPECT_NE(plain, held);
    EXPECT_NE(plain->getProgram(), 0u);
    EXPECT_NE(plain->getProgram(), heldName);
    held->release(); // its GL program joins the store now
    EXPECT_EQ(GLProgramCache::keptLinkedPrograms(), keptBefore + 1);

    // A built-in object relinked from other sources no longer counts as built in.
    GLProgram* mabi = cache->getGLProgram("Shader_mabi");
    // After reset() the object carries foreign sources, though it still sits in the cache under a
    // built-in name.
    mabi->reset();
    mabi->initWithByteArrays("void main(){gl_Position=vec4(0.0);}", "void main(){gl_FragColor=vec4(1.0);}");
    ASSERT_TRUE(mabi->link());
    GLProgramCache::destroyInstance();
    // Of the kTypeMax built-in programs all but the relinked one are kept (-1), and the program
    // released by `held` is in the store already (+1).
    EXPECT_EQ(GLProgramCache::keptLinkedPrograms(), keptBefore + GLProgramCache::kTypeMax - 1 + 1);
}

TEST_F(GLProgramCacheTest, AddKeepsCountForSameProgramAndReleasesReplacedOne)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* a =
        GLProgram::createWithByteArrays("void main(){gl_Position=vec4(0.0);}", "void main(){gl_FragColor=vec4(1.0);}");
    ASSERT_NE(a, nullptr);
    cache->addGLProgram(a, "mine+a+");
    // The count is read, not written as a number, because the autorelease pool holds a reference
    // as well as the cache.
    const auto count = a->getReferenceCount();
    cache->addGLProgram(a, "mine+a+");
    EXPECT_EQ(a->getReferenceCount(), count);
    // This extra reference makes up for the one the cache drops when `b` takes over the key, so
    // the count ends where it was and `a` can still be read.
    a->retain();
    GLProgram* b =
        GLProgram::createWithByteArrays("void main(){gl_Position=vec4(1.0);}", "void main(){gl_FragColor=vec4(0.0);}");
    cache->addGLProgram(b, "mine+a+");
    EXPECT_EQ(a->getReferenceCount(), count);
    EXPECT_EQ(cache->getGLProgram("mine+a+"), b);
    // Adding null under a key leaves that key without a program.
    cache->addGLProgram(nullptr, "mine+a+");
    EXPECT_EQ(cache->getGLProgram("mine+a+"), nullptr);
    a->release();
}

} // namespace
