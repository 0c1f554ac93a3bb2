// The command pool every skeleton draws through.

#include "editor-support/spine/SkeletonNodeFixture.h"

#include "base/events/EventDispatcher.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/SkeletonRenderer.h"
#include "renderer/Renderer.h"

namespace e2d {
namespace {

// Follows draw commands through the shared pool: adding one takes the next command and copies its
// vertices, and each drawn frame moves the cursor back to the start so that the same commands
// serve again. The first test adds commands by hand to look at the copies. The second lets real
// skeletons fill the pool and watches the cursor, the pool size and the address of the first
// command, including across a director restart.
class SkeletonBatchTest : public test::SkeletonNodeFixture {};

TEST_F(SkeletonBatchTest, OneAttachmentQueuedTwiceKeepsTwoIndependentCopies)
{
    spine::SkeletonBatch* batch = spine::SkeletonBatch::getInstance();
    V3F_C4B_T2F verts[3] = {};
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand::Triangles triangles;
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = 3;
    triangles.indexCount = 3;
    // The batch is a shared instance whose cursor may not be at 0, so the two commands are found
    // relative to this count.
    const std::size_t first = batch->getUsedCommandCount();
    verts[0].vertices.x = 1;
    batch->addCommand(nullptr, 0, nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    // Changing the same array between the two calls exposes a command that merely points at the
    // caller's vertices: both would then read 2.
    verts[0].vertices.x = 2;
    batch->addCommand(nullptr, 0, nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    const spine::SkeletonBatch::Command* a = batch->getCommand(first);
    const spine::SkeletonBatch::Command* b = batch->getCommand(first + 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->triangles.verts, verts);
    EXPECT_NE(a->triangles.verts, b->triangles.verts);
    EXPECT_EQ(a->triangles.verts[0].vertices.x, 1);
    EXPECT_EQ(b->triangles.verts[0].vertices.x, 2);
    // Indices are shared, not copied.
    EXPECT_EQ(a->triangles.indices, indices);
    EXPECT_EQ(b->triangles.indexCount, 3);
}

TEST_F(SkeletonBatchTest, CommandsAreReusedAfterEveryDrawnFrame)
{
    Scene* scene = runScene();
    spine::SkeletonBatch* batch = spine::SkeletonBatch::getInstance();
    EXPECT_EQ(batch->getUsedCommandCount(), 0u);
    std::vector<spine::SkeletonRenderer*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(spine::SkeletonRenderer::createWithFile("figure.json", "figure.atlas"));
        ASSERT_NE(nodes.back(), nullptr);
        scene->addChild(nodes.back());
    }
    runFrames(1);
    // Twenty attachments drawn; the cursor went back to the first command.
    EXPECT_EQ(batch->getUsedCommandCount(), 0u);
    // Four figures with five attachments each use 20 commands, and the pool must hold at least one
    // more than that.
    const std::size_t pool = batch->getCommandCount();
    EXPECT_GE(pool, 21u);
    const spine::SkeletonBatch::Command* firstCommand = batch->getCommand(0);

    // Ten in the next frame reuse the first ten commands; the pool keeps
    // its size.
    nodes[0]->removeFromParent();
    // Two figures remain, which makes the 2 x 5 = 10 commands expected below.
    nodes[1]->removeFromParent();
    std::size_t used = 0;
    // The cursor is back at 0 by the time runFrames returns, so the count has to be sampled within
    // the frame, after the visit has queued the commands.
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_VISIT,
                                                           [&](EventCustom*) { used = batch->getUsedCommandCount(); });
    runFrames(1);
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(batch->getCommandCount(), pool);
    // The same address shows that the command was reused in place, not allocated again.
    EXPECT_EQ(batch->getCommand(0), firstCommand);

    // After the director restarts (its listeners are dropped) the pool is
    // still rewound every frame.
    director->restart();
    runFrames(1);
    Scene* again = Scene::create();
    director->runWithScene(again);
    // Added again before loading, so that the figure's files can be found after the restart.
    FileUtils::getInstance()->addSearchPath(tree.root(), true);
    again->addChild(spine::SkeletonRenderer::createWithFile("figure.json", "figure.atlas"));
    runFrames(2);
    // One figure needs five commands, fewer than the pool already holds, so a cursor that is
    // rewound each frame leaves the size unchanged.
    EXPECT_EQ(batch->getUsedCommandCount(), 0u);
    EXPECT_EQ(batch->getCommandCount(), pool);
}

} // namespace
} // namespace e2d
