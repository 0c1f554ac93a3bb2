/*
 * Tests the state object that carries uniform values, textures and vertex attributes for a GL
 * program and sends them when applied. States come from a cache by program name, from shader files
 * or directly from a program, and the tests check which of these share a state or a program. Small
 * generated shaders supply as many samplers as a case needs. GL calls are counted to show what
 * apply() really sends, so counting is enabled only around the steps of interest.
 */
#include "renderer/GLProgramState.h"
#include "base/GLCalls.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace e2d;

namespace {

// Makes a 1x1 opaque grey texture that belongs to the autorelease pool; a test that clears the
// pool has to retain it first.
Texture2D* makeTexture(uint8_t value)
{
    auto* t = new Texture2D();
    const uint8_t pixel[4] = {value, value, value, 255};
    EXPECT_TRUE(t->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    t->autorelease();
    return t;
}

// Builds a fragment shader with samplers u_s0 to u_s(count-1). Each one is also sampled, because a
// GL linker may drop uniforms that do not affect the output, and the tests look them up by name.
// For a count of 2 it declares and adds up u_s0 and u_s1.
std::string samplerFragment(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "uniform sampler2D u_s" + std::to_string(i) + ";\n";
    text += "void main() { vec4 c = vec4(0.0);\n";
    for (int i = 0; i < count; ++i)
        text += " c += texture2D(u_s" + std::to_string(i) + ", vec2(0.5));\n";
    return text + " gl_FragColor = c; }\n";
}

// CC_MVPMatrix is not declared in this text; the program class has to supply it when compiling.
const char* const kStateVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main() { gl_Position = CC_MVPMatrix * a_position; v_uv = a_texCoord; }
)";

class GLProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        // The state cache remembers what was last bound, so it is invalidated to keep leftovers
        // from earlier tests from suppressing GL calls.
        GL::invalidateStateCache();
        GLCallCounter::reset();
    }
    void TearDown() override
    {
        // Counting stops first, then states go before the programs they refer to, and the pool is
        // emptied last to drop the autoreleased objects.
        GLCallCounter::setEnabled(false);
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    GLProgram* samplerProgram(int count)
    {
        // Held in a named variable so that the c_str() pointer stays valid through the call.
        const std::string fragment = samplerFragment(count);
        return GLProgram::createWithByteArrays(kStateVertex, fragment.c_str());
    }
};

TEST_F(GLProgramStateTest, NamedProgramsShareOneStateAndAlphaTexturesSwitchPrograms)
{
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);

    Texture2D* colour = makeTexture(200);
    colour->setAlphaTexture(makeTexture(100));
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Pairs the program asked for with the one used when the texture has a separate alpha texture.
    // The last row names the same program twice: it is not switched.
    struct Case {
        const char* asked;
        const char* used;
    } cases[] = {
        {"ShaderPositionTextureColor", "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionTextureColorAlphaTest", "ShaderPositionTextureColorAlphaTest"},
    };
    for (const auto& c : cases) {
        GLProgramState* s = GLProgramState::getOrCreateWithGLProgramName(c.asked, colour);
        ASSERT_NE(s, nullptr) << c.asked;
        EXPECT_EQ(s->getGLProgram(), programs->getGLProgram(c.used)) << c.asked;
    }
    // A texture without an alpha texture leaves the requested program in place.
    EXPECT_EQ(
        GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", makeTexture(1))->getGLProgram(),
        programs->getGLProgram("ShaderPositionTextureColor"));
}

TEST_F(GLProgramStateTest, TextureUnitsStartAtFourAreReusedAndStopAtFifteen)
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Units 4 to 15 make twelve, so a thirteenth sampler is the first to be refused. Where the GL
    // offers fewer than 13 image units, such a shader might not link, and two samplers cover just
    // the numbering.
    const int samplers = units >= 13 ? 13 : 2;
    GLProgram* program = samplerProgram(samplers);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* t = makeTexture(9);
    state->setUniformTexture("u_s0", t);
    state->setUniformTexture("u_s1", t);
    // Setting another texture under a known name must reuse unit 4 and not take a third one.
    state->setUniformTexture("u_s0", makeTexture(3));
    EXPECT_EQ(state->getTextureUnit("u_s0"), 4);
    EXPECT_EQ(state->getTextureUnit("u_s1"), 5);
    if (samplers == 13) {
        for (int i = 2; i < 13; ++i)
            state->setUniformTexture("u_s" + std::to_string(i), t);
        // u_s0 has unit 4, so u_s11 has 4 + 11 = 15, the last one allowed.
        EXPECT_EQ(state->getTextureUnit("u_s11"), 15);
        EXPECT_EQ(state->getTextureUnit("u_s12"), -1); // refused: the state cache tracks 16 units
        // The refused call also leaves no texture in the uniform's value.
        EXPECT_EQ(state->getUniformValue("u_s12")->getTexture(), nullptr);
    }
    GLProgram* other = samplerProgram(2);
    state->setGLProgram(other);
    state->setUniformTexture("u_s1", t); // known name keeps its unit
    EXPECT_EQ(state->getTextureUnit("u_s1"), 5);
    GLProgram* third =
        GLProgram::createWithByteArrays(kStateVertex, "uniform sampler2D u_new;\n"
                                                      "void main(){gl_FragColor=texture2D(u_new,vec2(0.5));}");
    state->setGLProgram(third);
    state->setUniformTexture("u_new", t);
    // A name first seen after the program was switched gets unit 1 here, unlike the 4 that a newly
    // created state starts with.
    EXPECT_EQ(state->getTextureUnit("u_new"), 1);
}

TEST_F(GLProgramStateTest, SamplerWithoutTextureAppliesUnitZeroAndNameZero)
{
    GLProgram* program = samplerProgram(1);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* t = makeTexture(5);
    // Something is bound to unit 0 beforehand, so the 0 found after apply() shows that the binding
    // was really cleared.
    GL::bindTexture2DN(0, t->getName());
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(GL::boundTexture(0), 0);
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniform("u_s0")->location, &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(GLProgramStateTest, AttributesOnlyReachGLWhenSet)
{
    GLProgramState* state = GLProgramState::create(samplerProgram(1));
    GLCallCounter::setEnabled(true);
    // An attribute the program lacks gives null and sets no flag, so applying the attributes
    // afterwards makes no GL call.
    EXPECT_EQ(state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 0, nullptr), nullptr);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    state->applyAttributes(true);
    EXPECT_EQ(GLCallCounter::count(GLCall::EnableVertexAttribArray), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::VertexAttribPointer), 0u);

    static const float positions[8] = {};
    EXPECT_NE(state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, (void*)positions), nullptr);
    // Bit 0 is set, as a_position sits at attribute location 0.
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u);
    // With no buffer bound, GL takes the attribute pointer as an address in client memory, which
    // is what `positions` is.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->applyAttributes(true);
    EXPECT_EQ(GLCallCounter::count(GLCall::EnableVertexAttribArray), 1u);
    EXPECT_EQ(GLCallCounter::count(GLCall::VertexAttribPointer), 1u);
    GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, RepeatedApplyResendsNothing)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(state, nullptr);
    state->setUniformVec4("u_color", Vec4(1, 0.5f, 0.25f, 1));
    // The first apply sends the program and its uniforms and is not counted; the second has
    // nothing new to send.
    state->apply(Mat4::IDENTITY);
    GLCallCounter::setEnabled(true);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::UseProgram), 0u);
    // Only the first component differs, which is enough to resend this uniform, and only this one.
    state->setUniformVec4("u_color", Vec4(0, 0.5f, 0.25f, 1));
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 1u);
}

TEST_F(GLProgramStateTest, CloneKeepsTexturesAliveUntilBothStatesAreGone)
{
    GLProgramState* state = GLProgramState::create(samplerProgram(1));
    state->retain();
    Texture2D* t = makeTexture(7);
    t->retain();
    state->setUniformTexture("u_s0", t);
    GLProgramState* copy = state->clone();
    copy->retain();
    // Drops the pool's references, so that the counts below cover only the real holders. The
    // state, the copy and the texture were retained above to survive this.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Held by the test, the original state and the clone; each release below takes away one.
    EXPECT_EQ(t->getReferenceCount(), 3u);
    EXPECT_EQ(copy->getTextureUnit("u_s0"), 4);
    state->release();
    EXPECT_EQ(t->getReferenceCount(), 2u);
    copy->release();
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
}

TEST_F(GLProgramStateTest, ShadersFromFilesBuildOnceAndBadFilesAreNotCached)
{
    const std::string dir = ::testing::TempDir();
    const std::string vertex = dir + "/state_test.vsh";
    const std::string fragment = dir + "/state_test.fsh";
    // The stream is a temporary, destroyed at the end of the statement, so the file is written out
    // and closed before the shaders are read.
    std::ofstream(vertex) << kStateVertex;
    std::ofstream(fragment) << samplerFragment(1);
    GLProgramState* a = GLProgramState::getOrCreateWithShaders(vertex, fragment, "X 1");
    GLProgramState* b = GLProgramState::getOrCreateWithShaders(vertex, fragment, "X 1");
    ASSERT_NE(a, nullptr);
    // Unlike states asked for by program name, two requests for the same files give separate
    // states, but both share one compiled program.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    // The cache key is vertex path, fragment path and defines, joined with '+'.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertex + "+" + fragment + "+X 1"), a->getGLProgram());

    const std::string missing = dir + "/no_such_file.fsh";
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(vertex, missing, ""), nullptr);
    // With empty defines the key still ends in '+'. Finding nothing under it shows that the failed
    // build left no entry behind.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertex + "+" + missing + "+"), nullptr);
    std::remove(vertex.c_str());
    std::remove(fragment.c_str());
}

TEST_F(GLProgramStateTest, CacheRefusesANullProgram)
{
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);
    // Refusing null must not leave an entry in the cache either.
    EXPECT_EQ(GLProgramStateCache::getInstance()->size(), 0u);
}

} // namespace
