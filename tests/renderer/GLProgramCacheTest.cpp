#include "renderer/GLProgramCache.h"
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
        EXPECT_EQ(std::string(name).find('+'), std::string::npos);
    }
    EXPECT_EQ(GLProgramCache::nameForType(37), nullptr);
}

TEST_F(GLProgramCacheTest, ReloadKeepsObjectsAndRenewsAllButTheGreyscaleGamePrograms)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* textured = cache->getGLProgram("ShaderPositionTextureColor");
    GLProgram* mabi = cache->getGLProgram("Shader_mabi");
    const GLuint texturedName = textured->getProgram();
    const GLuint mabiName = mabi->getProgram();
    cache->reloadDefaultGLPrograms();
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
    RenderEnvironment::setMaxSupportLightsInShader(-1, -1, -1);
    for (int t = 0; t < GLProgramCache::kTypeMax; ++t) {
        GLProgram* p = cache->getGLProgram(GLProgramCache::nameForType(t));
        const bool lit =
            t >= GLProgramCache::kType3DPositionNormal && t <= GLProgramCache::kType3DSkinPositionBumpedNormalTex;
        EXPECT_EQ(p->getProgram() != before[t], lit) << GLProgramCache::nameForType(t);
        EXPECT_NE(p->getProgram(), 0u) << GLProgramCache::nameForType(t);
    }
    EXPECT_NE(GLProgramCache::makeLightDefines().find("#define MAX_SPOT_LIGHT_NUM 1 \n"), std::string::npos);
}

TEST_F(GLProgramCacheTest, EventsRebuildProgramsUntilTheCacheIsGone)
{
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    GLProgramCache* cache = nullptr;
    {
        test::FakeRenderDirector director;
        director.eventDispatcher = dispatcher;
        cache = GLProgramCache::getInstance();
    }
    GLProgram* lit = cache->getGLProgram("Shader3DPositionNormal");
    GLProgram* plain = cache->getGLProgram("ShaderPositionColor");
    GLProgram* mabi = cache->getGLProgram("Shader_mabi");
    const GLuint litName = lit->getProgram(), plainName = plain->getProgram(), mabiName = mabi->getProgram();

    dispatcher->dispatchCustomEvent("config_file_loaded");
    EXPECT_NE(lit->getProgram(), litName);
    EXPECT_EQ(plain->getProgram(), plainName);

    dispatcher->dispatchCustomEvent("event_renderer_recreated");
    EXPECT_NE(plain->getProgram(), plainName);
    EXPECT_NE(plain->getProgram(), 0u);
    EXPECT_EQ(mabi->getProgram(), mabiName);

    GLProgramCache::destroyInstance();
    dispatcher->dispatchCustomEvent("config_file_loaded"); // nobody listens any more
    dispatcher->release();
}

TEST_F(GLProgramCacheTest, AddKeepsCountForSameProgramAndReleasesReplacedOne)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* a =
        GLProgram::createWithByteArrays("void main(){gl_Position=vec4(0.0);}", "void main(){gl_FragColor=vec4(1.0);}");
    ASSERT_NE(a, nullptr);
    cache->addGLProgram(a, "mine+a+");
    const auto count = a->getReferenceCount();
    cache->addGLProgram(a, "mine+a+");
    EXPECT_EQ(a->getReferenceCount(), count);
    a->retain();
    GLProgram* b =
        GLProgram::createWithByteArrays("void main(){gl_Position=vec4(1.0);}", "void main(){gl_FragColor=vec4(0.0);}");
    cache->addGLProgram(b, "mine+a+");
    EXPECT_EQ(a->getReferenceCount(), count);
    EXPECT_EQ(cache->getGLProgram("mine+a+"), b);
    cache->addGLProgram(nullptr, "mine+a+");
    EXPECT_EQ(cache->getGLProgram("mine+a+"), nullptr);
    a->release();
}

} // namespace
