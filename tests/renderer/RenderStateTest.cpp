/*
 * Checks how render state blocks turn text settings into bits, and how binding them changes GL.
 * The text checks ask for no GL context; the others run in a fixture that first puts GL where a
 * fresh default block says it is and then counts calls from there. They bind blocks or chains of
 * states and compare the result with GL itself, the call counts and the shared default block,
 * which has to follow what was bound.
 */
#include "renderer/RenderState.h"
#include "base/GLCalls.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

using namespace e2d;

namespace {

using Block = RenderState::StateBlock;

// Gives the tests a create(). The object belongs to the autorelease pool, so tests keep plain
// pointers and do not delete them.
class TestRenderState : public RenderState {
public:
    static TestRenderState* create()
    {
        auto* s = new TestRenderState();
        s->autorelease();
        return s;
    }
};

void clearPool()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(StateBlockText, KeysSetAndClearTheirBits)
{
    // Each row: a setting applied to a fresh block (and its bit), then a
    // second value that returns it to the default and clears the bit.
    struct Case {
        const char* key;
        const char* value;
        uint64_t bit;
        const char* back;
    } cases[] = {
        {"depthTest", "false", Block::RS_DEPTH_TEST, "true"},
        {"blend", "TRUE", Block::RS_BLEND, "true"}, // exact comparison: capitals mean false
        {"blendSrc", "src_alpha", Block::RS_BLEND_FUNC, "one"},
        {"blendDst", "One", Block::RS_BLEND_FUNC, "zero"},
        {"depthFunc", "lEqUaL", Block::RS_DEPTH_FUNC, "sometimes"},
        {"cullFace", "true", Block::RS_CULL_FACE, "yes"},
        {"cullFaceSide", "front", Block::RS_CULL_FACE_SIDE, "BACK"},
        {"frontFace", "cw", Block::RS_FRONT_FACE, "ccw"},
        {"depthWrite", "true", Block::RS_DEPTH_WRITE, "false"},
        {"unknownKey", "true", 0, "false"},
    };
    // A fresh block per row keeps bits from carrying over. For example, blendDst "One" sets its
    // bit because the default is zero, while the unknown depthFunc "sometimes" falls back to the
    // default and clears its bit.
    for (const auto& c : cases) {
        Block* b = Block::create();
        EXPECT_EQ(b->getBits(), 0u);
        b->setState(c.key, c.value);
        EXPECT_EQ(b->getBits(), c.bit) << c.key << "=" << c.value;
        b->setState(c.key, c.back);
        EXPECT_EQ(b->getBits(), 0u) << c.key << "=" << c.back;
    }
    Block* b = Block::create();
    b->setState("blendSrc", "src_alpha");
    EXPECT_EQ(b->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    b->setState("depthFunc", "lequal");
    EXPECT_EQ(b->getDepthFunction(), static_cast<GLenum>(GL_LEQUAL));
    // An unknown blend factor becomes GL_ONE, which is not the default for the destination, so
    // here bad text does not mean "back to default".
    b->setState("blendDst", "nonsense");
    EXPECT_EQ(b->getBlendDst(), static_cast<GLenum>(GL_ONE));
    clearPool();
}

class RenderStateGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        RenderState::initialize();
        GL::invalidateStateCache();
        // Put GL where a fresh default block says it is.
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        // Reset after the set-up calls, so a test counts only the calls it causes.
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
    }
    void TearDown() override
    {
        GLCallCounter::setEnabled(false);
        Block::restoreDefaults(0);
        RenderState::finalize();
        // The default block has depth testing on, so restoring defaults is not enough to leave it
        // off.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        clearPool();
    }
};

TEST_F(RenderStateGLTest, CullSideChangesWithoutReEnablingCulling)
{
    Block* back = Block::create();
    back->setCullFace(true);
    back->setCullFaceSide(GL_BACK);
    Block* front = Block::create();
    front->setCullFace(true);
    front->setCullFaceSide(GL_FRONT);

    back->bind();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLCallCounter::reset();
    // Both blocks want culling on, so this bind has to change the side without sending a second
    // enable.
    front->bind();
    EXPECT_EQ(GLCallCounter::count(GLCall::CullFace), 1u);
    EXPECT_EQ(GLCallCounter::count(GLCall::Enable), 0u);
    GLint side = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &side);
    EXPECT_EQ(side, GL_FRONT);
}

TEST_F(RenderStateGLTest, DepthTestIsRestoredBeforeDepthWriteIsApplied)
{
    Block* noDepth = Block::create();
    noDepth->setDepthTest(false);
    noDepth->bind();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // This block says nothing about depth testing, so binding it must bring back the default,
    // which is on. GL writes no depth while the test is off, whatever the mask says.
    Block* write = Block::create();
    write->setDepthWrite(true);
    write->bind();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_TRUE(Block::defaultState->isDepthTestEnabled());
    EXPECT_TRUE(Block::defaultState->isDepthWriteEnabled());
}

TEST_F(RenderStateGLTest, PassFactorsWinOverMaterialFactors)
{
    TestRenderState* material = TestRenderState::create();
    TestRenderState* pass = TestRenderState::create();
    pass->setParent(material);
    material->getStateBlock()->setBlendSrc(GL_SRC_ALPHA);
    material->getStateBlock()->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
    pass->getStateBlock()->setBlendSrc(GL_ONE);
    pass->getStateBlock()->setBlendDst(GL_ONE);
    // Binding the pass also takes in its parent. Both set the same two factors, so ONE and ONE in
    // GL show that the pass has the last word.
    pass->bind(nullptr);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_EQ(pass->getTopmost(nullptr), material);
    EXPECT_EQ(pass->getTopmost(pass), nullptr);
}

TEST_F(RenderStateGLTest, ChainWithoutBitsCostsNoGLCall)
{
    TestRenderState* plain = TestRenderState::create();
    plain->bind(nullptr);
    uint64_t total = 0;
    // Adds up each kind of counted call, so a stray call of a kind nobody thought of also fails
    // the test.
    for (int i = 0; i < static_cast<int>(GLCall::Count); ++i)
        total += GLCallCounter::count(static_cast<GLCall>(i));
    EXPECT_EQ(total, 0u);
}

} // namespace
