/*
 * Checks that a GLProgram built from source strings compiles, links, finds its uniforms and
 * attributes, and sends a uniform to GL only when its value has changed. Several tests build a
 * program from the same two shaders, then read the GL call counter, whose uniform count tells a
 * cached write from a real one. Set-up forgets cached GL state and zeroes the counter; the tests
 * that count turn counting on once their program is linked.
 */
#include "renderer/GLProgram.h"
#include "base/GLCalls.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace e2d;

namespace {

TEST(GLProgramDefines, ConvertsSemicolonListsToDefineLines)
{
    // One newline leads the whole list and each non-empty item becomes its own line, so a trailing
    // semicolon adds nothing. Empty input stays empty, while ";;;" still yields the leading
    // newline.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A;B 2", "\n#define A\n#define B 2\n"},
        {"A;B 2;", "\n#define A\n#define B 2\n"},
        {";;;", "\n"},
        {"ONE", "\n#define ONE\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLProgram::convertDefines(c.in), c.out) << '"' << c.in << '"';
}

// The CC_ names are not declared here, so they must come from text GLProgram puts in front of the
// source. u_tint is an array because GL reports such a uniform as u_tint[0].
const char* const kVertex = R"(
attribute vec4 a_position;
uniform vec4 u_tint[2];
varying vec4 v_tint;
void main() { gl_Position = CC_MVPMatrix * a_position; v_tint = u_tint[0] + u_tint[1]; }
)";
const char* const kFragment = R"(
varying vec4 v_tint;
uniform float u_scale;
void main() { gl_FragColor = v_tint * u_scale * CC_SinTime.w; }
)";

class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        GL::invalidateStateCache();
        GLCallCounter::reset();
    }
    void TearDown() override
    {
        GLCallCounter::setEnabled(false);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(GLProgramTest, LinksRecordsUserUniformsAndDropsShaderObjects)
{
    GLProgram* p = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getProgram(), 0u);
    EXPECT_EQ(p->getVertexShaderLog(), "");
    ASSERT_NE(p->getUniform("u_tint"), nullptr); // found without the bracketed index
    EXPECT_EQ(p->getUniform("u_tint")->size, 2);
    EXPECT_EQ(p->getUniform("u_tint[0]"), nullptr);
    EXPECT_EQ(p->getUniform("CC_MVPMatrix"), nullptr);
    ASSERT_NE(p->getVertexAttrib("a_position"), nullptr);
    EXPECT_EQ(p->getVertexAttrib("a_position")->index, 0u);
    EXPECT_NE(p->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // Neither shader mentions CC_Time, so it has no location.
    EXPECT_EQ(p->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME), -1);
    const std::string description = p->getDescription();
    EXPECT_EQ(description.rfind("<GLProgram = ", 0), 0u);
    EXPECT_NE(description.find("VertexShader = 0, FragmentShader = 0>"), std::string::npos);
}

TEST_F(GLProgramTest, NullFragmentSourceLinksVertexOnlyAndBadSourceFails)
{
    GLProgram* vertexOnly = GLProgram::createWithByteArrays(kVertex, nullptr);
    ASSERT_NE(vertexOnly, nullptr);
    // A driver may refuse to link a vertex stage alone. With no program the count stays 0, and
    // otherwise at most one shader may be attached.
    GLint attached = 0;
    if (vertexOnly->getProgram())
        glGetProgramiv(vertexOnly->getProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_LE(attached, 1);
    EXPECT_EQ(GLProgram::createWithByteArrays("this is not glsl", kFragment), nullptr);
}

TEST_F(GLProgramTest, HeaderTextReplacesThePrecisionLines)
{
    // Without the default precision line a fragment stage that uses floats
    // does not compile, which proves the header took its place.
    EXPECT_EQ(GLProgram::createWithByteArrays(kVertex, kFragment, "// no precision\n", ""), nullptr);
    // Same sources with only the header changed, so the null above cannot come from the shaders
    // themselves.
    EXPECT_NE(GLProgram::createWithByteArrays(kVertex, kFragment, "precision mediump float;\n", ""), nullptr);
}

TEST_F(GLProgramTest, UniformCacheSkipsRepeatedBytesAndComparesOnlyThePrefix)
{
    GLProgram* p = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(p, nullptr);
    p->use();
    const GLint tint = p->getUniform("u_tint")->location;
    const GLint scale = p->getUniform("u_scale")->location;
    GLCallCounter::setEnabled(true);

    p->setUniformLocationWith1f(scale, 0.5f);
    p->setUniformLocationWith1f(scale, 0.5f);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 1u);

    const GLfloat two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    p->setUniformLocationWith4fv(tint, two, 2);    // 32 bytes stored
    // This write is 16 bytes and matches the 1, 2, 3, 4 at the start of the stored 32, so the
    // count stays at 2: one for u_scale, one for the array.
    p->setUniformLocationWith4f(tint, 1, 2, 3, 4); // first 16 equal: skipped
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 2u);
    p->setUniformLocationWith4fv(tint, two, 2); // buffer kept at 32 bytes
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 2u);

    p->setUniformLocationWith1f(-1, 3.0f); // never reaches GL
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 2u);

    // A relinked program starts with u_scale at 0. Had reset() kept the cached 0.5, the write
    // below would be skipped and the shader would go on using 0. The location is looked up again
    // because linking may move it.
    p->reset();
    p->initWithByteArrays(kVertex, kFragment);
    p->link();
    p->updateUniforms();
    GLCallCounter::reset();
    p->use();
    p->setUniformLocationWith1f(p->getUniform("u_scale")->location, 0.5f);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 1u);
}

TEST_F(GLProgramTest, BuiltinsUploadOnlyWhatTheProgramUsesAndOnlyWhenChanged)
{
    GLProgram* p = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(p, nullptr);
    p->use();
    GLCallCounter::setEnabled(true);
    p->setUniformsForBuiltins(Mat4::IDENTITY);
    // MVP plus the three time vectors (CC_Time and CC_CosTime are absent and
    // skipped by location -1): two GL uploads.
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 2u);
    p->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 2u);
    // Only the matrix differs now, which adds one upload to the two.
    Mat4 moved;
    Mat4::createTranslation(1, 2, 3, &moved);
    p->setUniformsForBuiltins(moved);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 3u);
}

TEST_F(GLProgramTest, MultiViewProjectionGetsIdentityBeyondTheStacks)
{
    const char* vertex = R"(
attribute vec4 a_position;
void main() { gl_Position = CC_MultiViewPMatrix[0] * CC_MultiViewPMatrix[3] * a_position; }
)";
    GLProgram* p = GLProgram::createWithByteArrays(vertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(p, nullptr);
    p->use();
    p->setUniformsForBuiltins(Mat4::IDENTITY);
    // Starting from zeros, a failed read cannot pass for the identity matrix.
    GLfloat m[16] = {};
    glGetUniformfv(p->getProgram(), glGetUniformLocation(p->getProgram(), "CC_MultiViewPMatrix[3]"), m);
    EXPECT_EQ(std::memcmp(m, Mat4::IDENTITY.m, sizeof(m)), 0);
}

} // namespace
