/*
 * Draws small frames through the renderer and checks how commands are sorted, merged and drawn. A
 * test files commands, calls render(), then compares the index count of each draw call, pixels
 * read back from the target, or GL's own state. The renderer is handed plain pointers, so commands
 * and the vertex data they point to are kept alive until render() returns. Commands that agree in
 * texture, program state and blend can share one draw call, and many of the expected numbers
 * follow from where such a run is split.
 */
#include "RendererTestSupport.h"

#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

#include <memory>
#include <string>
#include <vector>

using namespace e2d;
using e2d::test::makeQuad;
using e2d::test::RendererDrawTest;

namespace {

class RendererTest : public RendererDrawTest {
protected:
    // Files a command for one quad; with the default texture and blend, several of them are alike
    // enough to merge. The returned pointer lets a test change flags after filing.
    QuadCommand* addQuad(float globalOrder, V3F_C4B_T2F_Quad* quad, Texture2D* texture = nullptr,
                         BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED)
    {
        auto cmd = std::make_unique<QuadCommand>();
        cmd->init(globalOrder, texture ? texture : white, state, blend, quad, 1, Mat4::IDENTITY, 0);
        renderer->addCommand(cmd.get());
        QuadCommand* raw = cmd.get();
        // Moving the unique_ptr does not move the command, so the pointer already given to the
        // renderer stays good.
        commands.push_back(std::move(cmd));
        return raw;
    }

    // Files a command that runs a callback when its turn comes, which lets tests record the order
    // or look at GL in the middle of a frame.
    CustomCommand* addCustom(float globalOrder, std::function<void()> func)
    {
        auto cmd = std::make_unique<CustomCommand>();
        cmd->init(globalOrder);
        cmd->func = std::move(func);
        renderer->addCommand(cmd.get());
        CustomCommand* raw = cmd.get();
        commands.push_back(std::move(cmd));
        return raw;
    }
};

TEST_F(RendererTest, ThreeEqualQuadsDrawWithOneCallOfEighteenIndices)
{
    V3F_C4B_T2F_Quad quads[3] = {makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255)),
                                 makeQuad(40, 10, 20, 20, Color4B(0, 255, 0, 255)),
                                 makeQuad(70, 10, 20, 20, Color4B(0, 0, 255, 255))};
    for (auto& q : quads)
        addQuad(0, &q);
    GLCallCounter::setEnabled(true);
    renderer->render();
    // Three quads of 6 indices each give one draw of 18. The drawn "vertices" below count indices
    // too: 18, not the 12 corners.
    ASSERT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({18}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 18);
    // Each entry is x, y and the expected RGBA. The quads cover x from 10 to 30, 40 to 60 and 70
    // to 90, so (35, 20) falls in a gap and must still be background.
    expectPixels("coloured_quads",
                 {{20, 20, 0xFF0000FF}, {50, 20, 0x00FF00FF}, {80, 20, 0x0000FFFF}, {35, 20, 0x000000FF}});

    // The same frame again: program, texture, blend and uniforms are all
    // already in place, so nothing but the buffers and the draw reach GL.
    for (auto& q : quads)
        addQuad(0, &q);
    GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({18}));
    EXPECT_EQ(GLCallCounter::count(GLCall::UseProgram), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::BlendFunc), 0u);
    EXPECT_EQ(GLCallCounter::count(GLCall::Uniform), 0u);
}

TEST_F(RendererTest, RunsSplitAtCustomAndSkipBatchingCommands)
{
    V3F_C4B_T2F_Quad q = makeQuad(0, 0, 4, 4, Color4B(255, 255, 255, 255));
    addQuad(0, &q);
    // Even an empty callback has to split the run: the quads on either side are equal, yet they
    // must not be merged across it.
    addCustom(0, [] {});
    addQuad(0, &q);
    GLCallCounter::setEnabled(true);
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({6, 6}));

    addQuad(0, &q);
    // The flag is set after the command was filed and must still count. The quad is drawn alone,
    // which also keeps its two neighbours apart: 6, 6, 6.
    addQuad(0, &q)->setSkipBatching(true);
    addQuad(0, &q);
    GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({6, 6, 6}));
}

TEST_F(RendererTest, SubQueuesRunNegativeThen3DThenZeroThenPositive)
{
    std::string order;
    addCustom(5, [&] { order += "5 "; });
    addCustom(-1, [&] { order += "-1 "; });
    addCustom(0, [&] { order += "0 "; });
    // Filed as an ordinary 2D command at first; only the command object and its callback are
    // wanted for the second frame.
    CustomCommand* opaque = addCustom(0, [&] { order += "3d "; });
    renderer->render(); // drop what was filed before the 3D flag was set
    order.clear();

    addCustom(5, [&] { order += "5 "; });
    addCustom(-1, [&] { order += "-1 "; });
    addCustom(0, [&] { order += "0 "; });
    // Initialising again turns the same command into an opaque 3D one, and its callback is kept.
    // It is filed after "0" but has to run before it, since opaque 3D work comes ahead of the 2D
    // commands of order 0.
    opaque->init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    opaque->setTransparent(false);
    renderer->addCommand(opaque);
    // Two commands of equal order have to keep the order they were filed in, so "3a" comes before
    // "3b".
    addCustom(3, [&] { order += "3a "; });
    addCustom(3, [&] { order += "3b "; });
    renderer->render();
    EXPECT_EQ(order, "-1 3d 0 3a 3b 5 ");
}

TEST_F(RendererTest, TwoDQueueRunsWithoutDepthOrCullingAndWithBlending)
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Each variable starts at the opposite of what is expected, so the test also fails if the
    // callback is not run.
    bool depth = true, cull = true, blend = false;
    GLboolean depthWrite = GL_TRUE;
    addCustom(0, [&] {
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        blend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    });
    renderer->render();
    EXPECT_FALSE(depth);
    EXPECT_FALSE(cull);
    EXPECT_TRUE(blend);
    EXPECT_EQ(depthWrite, GL_FALSE);
    // The queue puts back what it found.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Culling was turned on by a direct GL call, yet the default block has to agree with GL once
    // the queue is done.
    EXPECT_TRUE(RenderState::StateBlock::defaultState->isCullFaceEnabled());
    // These two were enabled by direct calls, so they are switched off the same way.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(RendererTest, RenderBeforeInitGLViewDrawsNothingAndEmptiesQueues)
{
    Renderer fresh;
    bool ran = false;
    CustomCommand cmd;
    cmd.func = [&] { ran = true; };
    fresh.addCommand(&cmd);
    fresh.render();
    EXPECT_FALSE(ran);
    // The second render() tells dropping from postponing: a command merely held back until the
    // view was ready would run now.
    fresh.initGLView();
    fresh.render();
    EXPECT_FALSE(ran);
}

class LargeBatchTest : public RendererTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LargeBatchTest, FlushesOnlyWhenTheSharedArraysWouldOverflow)
{
    // The parameter picks between vertex array objects and client arrays; the same limits have to
    // hold on both paths.
    RenderEnvironment::overrideShareableVAO(GetParam() ? -1 : 0);
    // 16 commands of 4,096 vertices fill the array exactly.
    std::vector<V3F_C4B_T2F> verts(4096, V3F_C4B_T2F{Vec3(1, 1, 0), Color4B(255, 255, 255, 255), Tex2F(0, 0)});
    // All six indices are 0, so the triangles have no area and stay valid even for a command with
    // a single vertex. Only the number of draws matters here.
    std::vector<unsigned short> indices(6, 0);
    std::vector<std::unique_ptr<TrianglesCommand>> owned;
    auto add = [&](int vertexCount) {
        auto cmd = std::make_unique<TrianglesCommand>();
        cmd->init(0, white, state, BlendFunc::DISABLE, {verts.data(), indices.data(), vertexCount, 6}, Mat4::IDENTITY,
                  0);
        renderer->addCommand(cmd.get());
        owned.push_back(std::move(cmd));
    };
    for (int i = 0; i < 16; ++i)
        add(4096);
    GLCallCounter::setEnabled(true);
    renderer->render();
    // 16 x 4,096 = 65,536 vertices still fit, so everything goes out in one draw of 16 x 6 = 96
    // indices. A flush on reaching the limit, rather than on passing it, would show up here as a
    // second draw.
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({96}));

    for (int i = 0; i < 16; ++i)
        add(4096);
    // One more vertex makes 65,537. The first 16 commands have to be flushed as 96 indices, and
    // this one follows alone with its 6.
    add(1);
    GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({96, 6}));

    // Too large to fit even alone: refused, nothing read past the arrays.
    std::vector<V3F_C4B_T2F> huge(Renderer::VBO_SIZE + 1);
    auto cmd = std::make_unique<TrianglesCommand>();
    cmd->init(0, white, state, BlendFunc::DISABLE, {huge.data(), indices.data(), Renderer::VBO_SIZE + 1, 6},
              Mat4::IDENTITY, 0);
    renderer->addCommand(cmd.get());
    GLCallCounter::reset();
    renderer->render();
    // Empty means no draw call at all, not even one of zero indices.
    EXPECT_TRUE(GLCallCounter::drawElementCounts().empty());
}

INSTANTIATE_TEST_SUITE_P(VaoAndClientArrays, LargeBatchTest, ::testing::Bool());

TEST_F(RendererTest, TexturedQuadLandsOnTheExpectedPixels)
{
    // 2 x 2 texture: row 0 (v = 0, the top of the quad) red, green; row 1 blue, white.
    Texture2D* checker = makeTexture(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
    V3F_C4B_T2F_Quad q = makeQuad(100, 100, 64, 64, Color4B(255, 255, 255, 255));
    addQuad(0, &q, checker);
    // A moved copy through its model-view: batched vertices are transformed on the CPU.
    auto moved = std::make_unique<QuadCommand>();
    Mat4 mv;
    // Shifts the quad from 100..164 to 10..74 on both axes. Its model-view differs from the first
    // quad's, yet both still share one draw of 12 indices.
    Mat4::createTranslation(-90, -90, 0, &mv);
    moved->init(0, checker, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &q, 1, mv, 0);
    renderer->addCommand(moved.get());
    GLCallCounter::setEnabled(true);
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({12}));
    // Each texel covers 32 x 32 pixels and the samples sit at texel centres. The top left texel of
    // the first quad is centred at 100 + 16 = 116 across and 100 + 48 = 148 up; 90 less on each
    // axis gives (26, 58) in the moved copy. (90, 90) lies between the two quads.
    expectPixels("textured_quads", {
                                       {116, 148, 0xFF0000FF},
                                       {148, 148, 0x00FF00FF},
                                       {116, 116, 0x0000FFFF},
                                       {148, 116, 0xFFFFFFFF},
                                       {26, 58, 0xFF0000FF},
                                       {58, 26, 0xFFFFFFFF},
                                       {90, 90, 0x000000FF},
                                   });
}

} // namespace

#include "renderer/MeshCommand.h"
#include "renderer/RenderState.h"

namespace {

// A bare render state for the meshes to name as their owner. The autorelease pool holds it, so the
// test does not delete it.
class MeshState : public RenderState {
public:
    static MeshState* create()
    {
        auto* s = new MeshState();
        s->autorelease();
        return s;
    }
};

TEST_F(RendererTest, EqualMaterialMeshesShareTheirBufferSetUp)
{
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    const float positions[9] = {10, 10, 0, 60, 10, 0, 10, 60, 0};
    const unsigned short indices[3] = {0, 1, 2};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    GLProgramState* meshState =
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor"));
    meshState->setUniformVec4("u_color", Vec4(1, 0, 1, 1));
    // With a buffer bound, the null pointer means offset 0 into it, and stride 0 means tightly
    // packed: three floats per corner, as in the positions array.
    meshState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    MeshState* owner = MeshState::create();
    MeshCommand meshes[3];
    for (auto& mesh : meshes) {
        mesh.init(0, white->getName(), meshState, owner, buffers[0], buffers[1], GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
                  Mat4::IDENTITY, 0);
        renderer->addCommand(&mesh);
    }
    // The last mesh asks for a full set-up of its own, while the first two can share theirs.
    // Sharing does not merge draws: each mesh still makes its own call of 3 indices.
    meshes[2].setSkipBatching(true);
    GLCallCounter::setEnabled(true);
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({3, 3, 3}));
    EXPECT_EQ(meshes[0].getMaterialID(), meshes[1].getMaterialID());
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    // The slanted edge runs along x + y = 70, so (20, 20) is inside the triangle and (70, 70) is
    // outside.
    expectPixels("mesh", {{20, 20, 0xFF00FFFF}, {70, 70, 0x000000FF}});

    // Batched meshes alone (no full apply by a skip-batching one) still get
    // their uniforms.
    meshState->setUniformVec4("u_color", Vec4(0, 1, 1, 1));
    meshes[2].setSkipBatching(false);
    for (auto& mesh : meshes)
        renderer->addCommand(&mesh);
    GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({3, 3, 3}));
    // The triangle covers the same place as before, so a uniform that was not sent again would
    // leave the earlier magenta here instead of cyan.
    expectPixels("mesh_batched", {{20, 20, 0x00FFFFFF}});
    // The array destroys its elements again at the end of the scope, so each one is rebuilt in
    // place after its early destruction.
    for (auto& mesh : meshes)
        mesh.~MeshCommand(), new (&mesh) MeshCommand(); // give the VAOs back while the context is current
    // Vertex attributes are switched off before the buffers they read from are deleted.
    GL::enableVertexAttribs(0);
    glDeleteBuffers(2, buffers);
}

TEST_F(RendererTest, AlphaTexturesAreBoundOnUnitOne)
{
    Texture2D* colour = makeTexture(1, 1, {0xFFFFFFFF});
    Texture2D* alpha = makeTexture(1, 1, {0x80808080});
    // The quad is given only the colour texture; the alpha texture has to reach GL through this
    // link.
    colour->setAlphaTexture(alpha);
    V3F_C4B_T2F_Quad q = makeQuad(0, 0, 8, 8, Color4B(255, 255, 255, 255));
    addQuad(0, &q, colour);
    renderer->render();
    // Asked of GL itself, not of the state cache's record.
    GLint active = 0;
    // Reading a unit's binding means making that unit active. The calls here go straight to GL, so
    // the active unit is saved and put back to keep the state cache's record true.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    GLint onUnit[2] = {0, 0};
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit[unit]);
    }
    glActiveTexture(static_cast<GLenum>(active));
    EXPECT_EQ(onUnit[0], static_cast<GLint>(colour->getName()));
    EXPECT_EQ(onUnit[1], static_cast<GLint>(alpha->getName()));
    // Guards the two checks above: if both textures had the same name, they would pass without
    // telling the units apart.
    EXPECT_NE(onUnit[0], onUnit[1]);
}

} // namespace

#include "renderer/GroupCommand.h"

namespace {

TEST_F(RendererTest, GroupsDrawTheirQueueInPlaceAndNeverThemselves)
{
    std::string order;
    GroupCommand group;
    group.init(0);
    addCustom(0, [&] { order += "a "; });
    renderer->addCommand(&group);
    // Commands filed from here to popGroup() go into the group's queue, which runs at the point
    // where the group itself was filed, between "a" and "b".
    renderer->pushGroup(group.getRenderQueueID());
    // Order -5 counts only inside the group. In the main queue it would put "in" ahead of "a".
    addCustom(-5, [&] { order += "in "; });
    // A queue that held its own group would run itself without end.
    renderer->addCommand(&group); // names the queue it sits in: refused
    renderer->popGroup();
    renderer->pushGroup(12345); // no such queue: its commands are dropped
    addCustom(0, [&] { order += "lost "; });
    // An unknown queue still needs its matching pop; after it, "b" has to land in the main queue
    // again.
    renderer->popGroup();
    addCustom(0, [&] { order += "b "; });
    renderer->render();
    EXPECT_EQ(order, "a in b ");
}

} // namespace

namespace {

TEST_F(RendererTest, ClearAndDepthTestAreMirroredIntoTheDefaultBlock)
{
    auto* d = RenderState::StateBlock::defaultState;
    renderer->setClearColor(Color4F(0, 0, 1, 1));
    renderer->clear();
    expectPixels("cleared", {{128, 128, 0x0000FFFF}});
    // In GL a depth clear obeys the depth mask, so whatever clear() does with the mask, the block
    // has to show writing as off afterwards.
    EXPECT_FALSE(d->isDepthWriteEnabled());

    renderer->setDepthTest(true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(d->isDepthTestEnabled());
    // GL_LEQUAL, unlike the default GL_LESS, lets a later sprite at the same depth cover an
    // earlier one.
    EXPECT_EQ(d->getDepthFunction(), static_cast<GLenum>(GL_LEQUAL));
    // With depth for 2D on, the 2D queues write depth too.
    GLboolean depthWrite = GL_FALSE;
    addCustom(0, [&] { glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite); });
    renderer->render();
    EXPECT_EQ(depthWrite, GL_TRUE);

    renderer->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(d->isDepthTestEnabled());
    // The comparison was changed to GL_LEQUAL above, so GL's initial value is put back by hand.
    glDepthFunc(GL_LESS);
}

} // namespace

#include "renderer/BatchCommand.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/TextureAtlas.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

namespace {

TEST_F(RendererTest, BatchAndPrimitiveCommandsDrawAndCount)
{
    // There is room for four quads but only slots 0 and 1 are filled, so the batch has to draw 2 x
    // 6 = 12 indices, not 24.
    TextureAtlas* atlas = TextureAtlas::createWithTexture(white, 4);
    V3F_C4B_T2F_Quad q = makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255));
    atlas->updateQuad(&q, 0);
    q = makeQuad(40, 10, 20, 20, Color4B(0, 255, 0, 255));
    atlas->updateQuad(&q, 1);
    BatchCommand batch;
    batch.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"), BlendFunc::DISABLE, atlas,
               Mat4::IDENTITY, 0);
    renderer->addCommand(&batch);

    VertexBuffer* vb = VertexBuffer::create(sizeof(V3F_C4B_T2F), 4);
    q = makeQuad(70, 10, 20, 20, Color4B(0, 0, 255, 255));
    vb->updateVertices(&q, 4, 0);
    VertexData* data = VertexData::create();
    // The offsets follow the vertex layout: 12 bytes of position, 4 of colour, then the texture
    // coordinates at 16. Colour is the only normalised stream, which maps its bytes from 0..255 to
    // 0..1.
    data->setStream(vb, VertexStreamAttribute{false, 0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3});
    data->setStream(vb, VertexStreamAttribute{true, 12, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4});
    data->setStream(vb, VertexStreamAttribute{false, 16, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2});
    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    // Two triangles that share the edge between corners 1 and 2 make up the quad.
    const unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    ib->updateIndices(indices, 6, 0);
    Primitive* primitive = Primitive::create(data, ib, GL_TRIANGLES);
    primitive->setCount(6);
    PrimitiveCommand prim;
    prim.init(0, white->getName(), GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"),
              BlendFunc::DISABLE, primitive, Mat4::IDENTITY, 0);
    renderer->addCommand(&prim);

    GLCallCounter::setEnabled(true);
    renderer->render();
    // The two kinds of command do not merge, so the atlas quads give 12 indices and the primitive
    // 6: two batches and 18 in total.
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({12, 6}));
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    EXPECT_EQ(renderer->getDrawnVertices(), 18);
    expectPixels("batch_and_primitive", {{20, 20, 0xFF0000FF}, {50, 20, 0x00FF00FF}, {80, 20, 0x0000FFFF}});
    GL::enableVertexAttribs(0);
}

} // namespace

namespace {

// Quads draw from the quad index buffer made once; a frame that also holds
// other triangles uploads its indices, and either way the pixels are the same.
struct QuadIndexCase {
    const char* name;
    bool withTriangle; // a non-quad triangle between two quads
    unsigned uploads;  // vertices, plus indices when they are not all quads
};

class QuadIndexTest : public RendererTest, public ::testing::WithParamInterface<QuadIndexCase> {};

TEST_P(QuadIndexTest, QuadsUseTheIndicesMadeOnceAndMixedFramesUploadTheirs)
{
    const QuadIndexCase& c = GetParam();
    V3F_C4B_T2F_Quad a = makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255));
    V3F_C4B_T2F_Quad b = makeQuad(110, 10, 20, 20, Color4B(0, 255, 0, 255));
    V3F_C4B_T2F tri[3] = {{Vec3(60, 10, 0), Color4B(0, 0, 255, 255), Tex2F(0, 0)},
                          {Vec3(90, 10, 0), Color4B(0, 0, 255, 255), Tex2F(0, 0)},
                          {Vec3(60, 40, 0), Color4B(0, 0, 255, 255), Tex2F(0, 0)}};
    unsigned short triIndices[3] = {0, 1, 2};
    // Declared outside the branch, like its vertices and indices, because the renderer still needs
    // it when render() runs.
    TrianglesCommand triangle;
    addQuad(0, &a);
    if (c.withTriangle) {
        TrianglesCommand::Triangles t;
        t.verts = tri;
        t.vertCount = 3;
        t.indices = triIndices;
        t.indexCount = 3;
        // Same texture, state and blend as the quads, so it joins their run instead of splitting
        // it.
        triangle.init(0, white, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, t, Mat4::IDENTITY, 0);
        renderer->addCommand(&triangle);
    }
    addQuad(0, &b);
    GLCallCounter::setEnabled(true);
    renderer->render();
    // Uploads write into the storage made with the renderer: none allocates.
    EXPECT_EQ(GLCallCounter::count(GLCall::BufferSubData), c.uploads);
    EXPECT_EQ(GLCallCounter::count(GLCall::BufferData), 0u);
    // Still a single draw in both cases: 6 + 6 = 12 for the quads alone, 6 + 3 + 6 = 15 with the
    // triangle between them.
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({c.withTriangle ? 15 : 12}));
    expectPixels(std::string("quad_indices_") + c.name, {
                                                            {20, 20, 0xFF0000FF},
                                                            {120, 20, 0x00FF00FF},
                                                            {65, 15, c.withTriangle ? 0x0000FFFFu : 0x000000FFu},
                                                            {50, 50, 0x000000FF},
                                                        });
}

// The case name becomes part of the test's name, so it has to be unique and hold only characters
// allowed there.
INSTANTIATE_TEST_SUITE_P(Frames, QuadIndexTest,
                         ::testing::Values(QuadIndexCase{"quads", false, 1u}, QuadIndexCase{"mixed", true, 2u}),
                         [](const ::testing::TestParamInfo<QuadIndexCase>& info) { return info.param.name; });

} // namespace

namespace {

// A command kept by its owner and initialised again each frame draws what the
// latest init says, whatever the previous frame drew with.
struct ReusedCommandCase {
    const char* name;
    Color4B colour;    // the quad's vertex colour in the second frame
    bool greenTexture; // the second frame's texture: green instead of white
    BlendFunc blend;   // the second frame's blend pair
    float moveX;       // the second frame's model-view translation
    // Expected RGBA at (40, 40), inside the place where the first frame drew its quad.
    uint32_t atOldPlace;
    // Expected RGBA at (140, 40), which is 100 to the right and covered only when the quad is
    // moved.
    uint32_t atNewPlace;
};

class ReusedCommandTest : public RendererTest, public ::testing::WithParamInterface<ReusedCommandCase> {};

TEST_P(ReusedCommandTest, SecondFrameDrawsWithTheNewState)
{
    const ReusedCommandCase& c = GetParam();
    Texture2D* green = makeTexture(1, 1, {0x00FF00FF});
    V3F_C4B_T2F_Quad quad = makeQuad(20, 20, 40, 40, Color4B(255, 255, 255, 255));
    QuadCommand command;
    command.init(0, white, state, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY, 0);
    renderer->addCommand(&command);
    renderer->render();
    expectPixels(std::string("reused_first_") + c.name, {{40, 40, 0xFFFFFFFF}, {140, 40, 0x000000FF}});

    // Without this clear, pixels left from the first frame could pass for a correct second one.
    glClear(GL_COLOR_BUFFER_BIT);
    // The new vertices are written to the same address, so a command that judged change by the
    // pointer alone would miss a new colour.
    quad = makeQuad(20, 20, 40, 40, c.colour);
    Mat4 moved;
    Mat4::createTranslation(c.moveX, 0, 0, &moved);
    command.init(0, c.greenTexture ? green : white, state, c.blend, &quad, 1, moved, 0);
    renderer->addCommand(&command);
    renderer->render();
    expectPixels(std::string("reused_second_") + c.name, {{40, 40, c.atOldPlace}, {140, 40, c.atNewPlace}});
}

const Color4B kWhite(255, 255, 255, 255);
// Source times 0 plus target times 1: the quad is drawn but leaves the target as it was.
const BlendFunc kKeepTarget{GL_ZERO, GL_ONE};

// Each case after "unchanged" alters one thing, so a failure names the state that was held over.
// In "blend" the cleared black has to survive; in "transform" the quad goes from 20..60 to
// 120..160, which turns the old place black and the new one white.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReusedCommandTest,
    ::testing::Values(ReusedCommandCase{"unchanged", kWhite, false, BlendFunc::DISABLE, 0, 0xFFFFFFFF, 0x000000FF},
                      ReusedCommandCase{"texture", kWhite, true, BlendFunc::DISABLE, 0, 0x00FF00FF, 0x000000FF},
                      ReusedCommandCase{"colour", Color4B(0, 0, 255, 255), false, BlendFunc::DISABLE, 0, 0x0000FFFF,
                                        0x000000FF},
                      ReusedCommandCase{"blend", kWhite, false, kKeepTarget, 0, 0x000000FF, 0x000000FF},
                      ReusedCommandCase{"transform", kWhite, false, BlendFunc::DISABLE, 100, 0x000000FF, 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<ReusedCommandCase>& info) { return info.param.name; });

} // namespace

#include "renderer/GLProgram.h"

namespace {

// Runs of opaque white vertices of the built-in textured program draw the
// texture without interpolating a colour; any other run keeps its program.
// Frame 1 draws the case's quad beside a white quad of the built-in state;
// frame 2 draws both white again from the same commands.
struct UntintedCase {
    const char* name;
    Color4B colour;
    bool ownProgram; // the case's quad runs a program of its own, tinted green by a uniform
    BlendFunc blend;
    uint32_t onRed;         // the case's quad over the red texel
    uint32_t onWhite;       // and over the white one
    bool colourProgramLast; // the last run of frame 1 is the built-in colour program
};

class UntintedRunTest : public RendererTest, public ::testing::WithParamInterface<UntintedCase> {};

TEST_P(UntintedRunTest, DrawsTheSamePixelsAsTheColourProgram)
{
    const UntintedCase& c = GetParam();
    // Row 0 (the top of a quad) red, white; row 1 black, black.
    Texture2D* texture = makeTexture(2, 2, {0xFF0000FF, 0xFFFFFFFF, 0x000000FF, 0x000000FF});
    GLProgramState* own = nullptr;
    if (c.ownProgram) {
        // The position is multiplied by the projection alone, since batched vertices have already
        // been through their model-view. The shader reads the vertex colour itself, so swapping
        // this program for a colourless one because the vertices are white would lose the tint.
        GLProgram* program = GLProgram::createWithByteArrays(
            "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
            "varying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
            "void main() { gl_Position = CC_PMatrix * a_position; v_texCoord = a_texCoord; v_colour = a_color; }\n",
            "uniform vec4 u_tint;\nvarying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
            "void main() { gl_FragColor = v_colour * u_tint * texture2D(CC_Texture0, v_texCoord); }\n");
        ASSERT_NE(program, nullptr);
        own = GLProgramState::create(program);
        own->setUniformVec4("u_tint", Vec4(0, 1, 0, 1));
    }
    // Within this test the name hides the fixture's white texture; the commands below use the 2 x
    // 2 texture instead.
    const Color4B white(255, 255, 255, 255);
    V3F_C4B_T2F_Quad caseQuad = makeQuad(20, 20, 64, 64, c.colour);
    V3F_C4B_T2F_Quad whiteQuad = makeQuad(120, 20, 64, 64, white);
    QuadCommand caseCommand, whiteCommand;
    // Draws one frame with the case's quad first and the white quad second. Both commands are
    // initialised again each time, so the second frame also shows whether anything is held over
    // from the first.
    auto frame = [&](GLProgramState* caseState, BlendFunc blend) {
        glClear(GL_COLOR_BUFFER_BIT);
        caseCommand.init(0, texture, caseState, blend, &caseQuad, 1, Mat4::IDENTITY, 0);
        whiteCommand.init(0, texture, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &whiteQuad, 1, Mat4::IDENTITY, 0);
        renderer->addCommand(&caseCommand);
        renderer->addCommand(&whiteCommand);
        renderer->render();
    };
    // Asks GL which program the last run of the frame left in use.
    auto currentProgram = [] {
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        return static_cast<GLuint>(current);
    };

    frame(own ? own : state, c.blend);
    expectPixels(
        std::string("untinted_case_") + c.name,
        {{36, 68, c.onRed}, {68, 68, c.onWhite}, {136, 68, 0xFF0000FF}, {168, 68, 0xFFFFFFFF}, {136, 36, 0x000000FF}});
    // If the case's quad shares state and blend with the white one, both form a single run, and
    // one tinted corner puts the whole run on the colour program. A quad with its own program
    // forms a separate run, so the white quad comes last, alone and without colour.
    EXPECT_EQ(currentProgram() == state->getGLProgram()->getProgram(), c.colourProgramLast);

    caseQuad = makeQuad(20, 20, 64, 64, white);
    frame(state, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    expectPixels(std::string("untinted_white_after_") + c.name,
                 {{36, 68, 0xFF0000FF}, {68, 68, 0xFFFFFFFF}, {136, 68, 0xFF0000FF}, {168, 68, 0xFFFFFFFF}});
    // With both quads white, the run has to go back to the colourless program even when frame 1
    // needed the colour one: the choice is made afresh for each frame.
    EXPECT_NE(currentProgram(), state->getGLProgram()->getProgram());
}

// For "translucent", alpha 128 over opaque black gives 255 x 128/255 = 128 (0x80) for a lit
// channel. Alpha is weighted by itself: 128 x 128/255 is about 64, plus 255 x 127/255 = 127 from
// the target, which makes 191 (0xBF). For "own_program", the green tint turns the red texel black
// and the white one green.
INSTANTIATE_TEST_SUITE_P(
    Runs, UntintedRunTest,
    ::testing::Values(UntintedCase{"white", Color4B(255, 255, 255, 255), false, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                   0xFF0000FF, 0xFFFFFFFF, false},
                      UntintedCase{"tinted", Color4B(255, 128, 0, 255), false, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                   0xFF0000FF, 0xFF8000FF, true},
                      UntintedCase{"translucent", Color4B(255, 255, 255, 128), false,
                                   BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x800000BF, 0x808080BF, true},
                      UntintedCase{"own_program", Color4B(255, 255, 255, 255), true, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                   0x000000FF, 0x00FF00FF, false}),
    [](const ::testing::TestParamInfo<UntintedCase>& info) { return info.param.name; });

} // namespace
