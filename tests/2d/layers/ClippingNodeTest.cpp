// Stencil clipping as it shows in the frame: inside kept, outside dropped,
// inverted, nested, the alpha threshold, and the stencil's life cycle.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/ClippingNode.h"
#include "2d/layers/LayerColor.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <vector>

namespace e2d {
namespace {

using test::GLTestContext;

// Pixels read as 0xRRGGBBAA; black with full alpha is what the clear colour leaves behind.
constexpr std::uint32_t kStencilRed = 0xFF0000FF;
constexpr std::uint32_t kStencilBlack = 0x000000FF;

// A textured quad of the given size drawn with the node's program; the
// corners go to the GPU in view space (the programs used have no
// model-view step).
class ClipTexturedQuad : public Node {
public:
    // The program is set on the node rather than fixed in onDraw, so that a clipping node can
    // exchange it.
    static ClipTexturedQuad* create(Texture2D* texture, float width, float height)
    {
        auto* node = new ClipTexturedQuad(texture, width, height);
        node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        node->autorelease();
        return node;
    }

    ~ClipTexturedQuad() override { _texture->release(); }

    // Corners are transformed on the CPU and stored in _vertices, because the GL calls happen
    // later, when the renderer runs the queued command.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(_contentSize.width, 0), Vec2(0, _contentSize.height),
                                 Vec2(_contentSize.width, _contentSize.height)};
        for (int i = 0; i < 4; ++i) {
            Vec4 p(corners[i].x, corners[i].y, 0, 1);
            transform.transformVector(&p);
            // Divides by w so that a transform with a perspective part still yields plain 3D
            // points.
            _vertices[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
        }
        _command.init(_globalZOrder, transform, flags);
        // The lambda holds a bare this pointer, so the node must stay alive until the renderer has
        // run the command.
        _command.func = [this] { onDraw(); };
        renderer->addCommand(&_command);
    }
    using Node::draw;

private:
    // Takes a reference on the texture that the destructor gives back.
    ClipTexturedQuad(Texture2D* texture, float width, float height) : _texture(texture)
    {
        _texture->retain();
        setContentSize(Size(width, height));
    }

    void onDraw()
    {
        static const GLfloat kColors[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        // Corners run bottom left, bottom right, top left, top right. The bottom ones get v 1,
        // since the first row of the texture data is the top of the picture.
        static const GLfloat kCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};
        // Looked up on every draw, so a program exchanged since the last frame takes effect here.
        GLProgram* program = getGLProgram();
        program->use();
        program->setUniformsForBuiltins();
        GL::bindTexture2D(_texture->getName());
        // The attribute pointers below are client memory addresses. With a buffer still bound, GL
        // would take them as offsets into that buffer.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, kColors);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, kCoords);
        GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // A strip over the four corners in their stored order gives two triangles that fill the
        // rectangle.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    Texture2D* _texture;
    Vec3 _vertices[4];
    CustomCommand _command;
};

// Records whether its own draw ran.
class ClipDrawRecorder : public ClippingNode {
public:
    // Goes through init as a clipping node needs its stencil set up there, before the node enters
    // a scene.
    static ClipDrawRecorder* create(Node* stencil)
    {
        auto* node = new ClipDrawRecorder();
        node->init(stencil);
        node->autorelease();
        return node;
    }
    // Does not call the base version; it only counts, which tells whether the visit got as far as
    // drawing this node.
    void draw(Renderer*, const Mat4&, std::uint32_t) override { ++draws; }
    using Node::draw;
    int draws = 0;
};

class ClippingNodeTest : public test::DirectorFixture {
protected:
    void SetUp() override
    {
        test::DirectorFixture::SetUp();
        // A skip or fatal failure returns only from the base SetUp, not from this one, so it has
        // to be tested before director is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        director->setClearColor(Color4F(0, 0, 0, 1));
    }

    // Puts the nodes into a new scene in the given order and draws one frame, so pixels can be
    // read as soon as it returns.
    void show(const std::vector<Node*>& nodes)
    {
        Scene* scene = Scene::create();
        for (Node* node : nodes)
            scene->addChild(node);
        director->runWithScene(scene);
        runFrames(1);
    }

    // A green rectangle: if the stencil ever drew colour it would show.
    static LayerColor* shape(float x, float y, float w, float h)
    {
        LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), w, h);
        layer->setPosition(x, y);
        return layer;
    }

    static LayerColor* redFill() { return LayerColor::create(Color4B(255, 0, 0, 255)); }

    // GL y counted from the bottom.
    std::uint32_t at(int x, int glY) { return pixel(x, GLTestContext::kHeight - 1 - glY); }

    ::testing::AssertionResult is(int x, int glY, std::uint32_t expected)
    {
        // Each channel may be off by 3 to allow for rounding; the failure message gives the
        // position and the actual colour in hex.
        const std::uint32_t actual = at(x, glY);
        if (GLTestContext::near(actual, expected, 3))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << glY << ") is " << std::hex << actual;
    }
};

TEST_F(ClippingNodeTest, ChildrenShowInsideTheStencilOnlyOrOutsideWhenInverted)
{
    // The stencil spans 50 to 150 both ways. The point (52, 148) lies just inside its top left
    // corner, which catches a region that is shifted or flipped.
    ClippingNode* clip = ClippingNode::create(shape(50, 50, 100, 100));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->isInverted());
    EXPECT_EQ(clip->getAlphaThreshold(), 1.0f);
    clip->addChild(redFill());
    show({clip});
    EXPECT_TRUE(is(100, 100, kStencilRed));
    EXPECT_TRUE(is(52, 148, kStencilRed));
    EXPECT_TRUE(is(10, 10, kStencilBlack));
    EXPECT_TRUE(is(200, 100, kStencilBlack));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)); // put back after the pass

    // The same node is drawn again with its test reversed, so the points that were red turn black
    // and the other way round.
    clip->setInverted(true);
    runFrames(1);
    EXPECT_TRUE(is(100, 100, kStencilBlack));
    EXPECT_TRUE(is(10, 10, kStencilRed));
    EXPECT_TRUE(is(200, 100, kStencilRed));
}

// The four quadrants cover each combination: (60, 60) is in both stencils, (200, 60) in the inner
// only, (60, 180) in the outer only and (200, 180) in neither.
TEST_F(ClippingNodeTest, NestedClippingShowsOnlyTheIntersection)
{
    ClippingNode* outer = ClippingNode::create(shape(0, 0, 128, 256)); // left half
    ClippingNode* inner = ClippingNode::create(shape(0, 0, 256, 128)); // bottom half
    inner->addChild(redFill());
    outer->addChild(inner);
    // A sibling after the inner node is clipped by the outer level only.
    LayerColor* band = LayerColor::create(Color4B(0, 0, 255, 255), 256, 20);
    band->setPosition(0, 200);
    outer->addChild(band);
    show({outer});
    EXPECT_TRUE(is(60, 60, kStencilRed));
    EXPECT_TRUE(is(200, 60, kStencilBlack));
    EXPECT_TRUE(is(60, 180, kStencilBlack));
    EXPECT_TRUE(is(200, 180, kStencilBlack));
    EXPECT_TRUE(is(60, 210, 0x0000FFFF));
    EXPECT_TRUE(is(200, 210, kStencilBlack));
}

TEST_F(ClippingNodeTest, AnEmptyClippingNodeDrawsNothingAndAMissingStencilClipsNothing)
{
    ClipDrawRecorder* empty = ClipDrawRecorder::create(shape(0, 0, 10, 10));
    ClippingNode* unstenciled = ClippingNode::create();
    ASSERT_NE(unstenciled, nullptr);
    EXPECT_EQ(unstenciled->getStencil(), nullptr);
    LayerColor* child = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    unstenciled->addChild(child);
    show({empty, unstenciled});
    EXPECT_EQ(empty->draws, 0);
    EXPECT_FALSE(empty->hasContent());
    EXPECT_TRUE(is(50, 50, kStencilRed));
    EXPECT_TRUE(is(150, 50, kStencilBlack));

    // A plain node paints nothing, but having any child is enough for the clipping node to be
    // drawn.
    empty->addChild(Node::create());
    runFrames(1);
    EXPECT_EQ(empty->draws, 1);
}

TEST_F(ClippingNodeTest, AlphaThresholdDropsTransparentStencilTexels)
{
    // Left texel a quarter opaque, right texel opaque.
    const unsigned char texels[] = {255, 255, 255, 64, 255, 255, 255, 255};
    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithData(texels, sizeof(texels), Texture2D::PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
    // Nearest sampling keeps the two alphas apart. Linear filtering would blend them across the
    // stretched quad and blur the boundary at x 128.
    texture->setAliasTexParameters();
    ClipTexturedQuad* stencil = ClipTexturedQuad::create(texture, 200, 100);
    // The quad covers x 28 to 228, so x 60 samples the left texel, x 200 the right one, and x 10
    // misses the stencil.
    stencil->setPosition(28, 78);
    GLProgram* own = stencil->getGLProgram();
    ASSERT_NE(own, nullptr);

    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(redFill());
    show({clip});
    // Threshold 1: every stencil texel counts.
    EXPECT_TRUE(is(60, 120, kStencilRed));
    EXPECT_TRUE(is(200, 120, kStencilRed));
    EXPECT_TRUE(is(10, 120, kStencilBlack));

    // The left texel's alpha is 64 / 255, about 0.25, so it no longer marks the stencil; the right
    // one, at 1, still does.
    clip->setAlphaThreshold(0.5f);
    runFrames(1);
    EXPECT_TRUE(is(60, 120, kStencilBlack)) << "alpha 0.25 is at or below the threshold";
    EXPECT_TRUE(is(200, 120, kStencilRed));
    // Testing alpha needs another program on the stencil, so its own one has been exchanged by
    // now.
    EXPECT_NE(stencil->getGLProgram(), own);

    clip->setAlphaThreshold(1.0f);
    // The stencil's own program is back as soon as the threshold is 1, before another frame is
    // drawn.
    EXPECT_EQ(stencil->getGLProgram(), own);
    runFrames(1);
    EXPECT_TRUE(is(60, 120, kStencilRed));
}

TEST_F(ClippingNodeTest, TheStencilFollowsTheNodesLifeAndCameraMask)
{
    Node* first = Node::create();
    Node* second = Node::create();
    // Own references keep both stencils valid for the isRunning checks after the clipping node has
    // let go of them.
    first->retain();
    second->retain();
    ClippingNode* clip = ClippingNode::create(first);
    // Without this reference, removeFromParent below could destroy the node while the test still
    // uses it.
    clip->retain();
    EXPECT_EQ(clip->getStencil(), first);
    show({clip});
    EXPECT_TRUE(first->isRunning());

    // Exchanging the stencil under a running node stops the old one and starts the new one at
    // once, with no frame in between.
    clip->setStencil(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(clip->getStencil(), second);

    clip->setCameraMask(4);
    EXPECT_EQ(second->getCameraMask(), 4);

    // The stencil is not an ordinary child, so the clipping node has to pass its own leaving of
    // the scene on to it.
    clip->removeFromParent();
    EXPECT_FALSE(second->isRunning());
    clip->setStencil(nullptr);
    EXPECT_EQ(clip->getStencil(), nullptr);
    clip->release();
    second->release();
    first->release();
}

} // namespace
} // namespace e2d
