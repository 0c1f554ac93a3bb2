/*
 * Checks the bookkeeping of the render commands without drawing anything: which inputs change a
 * material ID, how the index array shared by the quad commands grows, when a 3D command keeps its
 * depth, and how group commands hold on to a render queue. The index array belongs to the whole
 * process, so its test runs in a fresh child process, where growth can be followed from the start.
 */
#include "renderer/TrianglesCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "support/FakeRenderDirector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace e2d;

namespace {

// The result is only a distinct pointer value with no object behind it, so nothing may dereference
// it or execute a command that holds it.
GLProgramState* fakeState(uintptr_t address)
{
    return reinterpret_cast<GLProgramState*>(address);
}

TEST(TrianglesCommand, MaterialIdFollowsTextureBlendAndProgramState)
{
    // Seven is deliberately no multiple of three: two whole triangles use six indices and the
    // seventh is dropped.
    unsigned short indices[7] = {0, 1, 2, 3, 2, 1, 0};
    V3F_C4B_T2F verts[4];
    TrianglesCommand::Triangles triangles{verts, indices, 4, 7};
    TrianglesCommand a, b;
    a.init(0, 5, fakeState(0x1000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    // Only the first argument differs from a, and it must not enter the material ID.
    b.init(3, 5, fakeState(0x1000), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_EQ(a.getIndexCount(), 6); // rounded down to whole triangles

    // Each row departs from a in one input only, so an equal ID shows which input was left out.
    struct Change {
        GLuint texture;
        uintptr_t state;
        BlendFunc blend;
    } changes[] = {
        {6, 0x1000, BlendFunc::ALPHA_PREMULTIPLIED},
        {5, 0x2000, BlendFunc::ALPHA_PREMULTIPLIED},
        {5, 0x1000, BlendFunc::ADDITIVE},
        {5, 0x1000, BlendFunc{GL_ONE, GL_ONE}},
    };
    for (const auto& c : changes) {
        TrianglesCommand other;
        other.init(0, c.texture, fakeState(c.state), c.blend, triangles, Mat4::IDENTITY, 0);
        EXPECT_NE(other.getMaterialID(), a.getMaterialID());
    }
    EXPECT_EQ(a.getMaterialID(),
              TrianglesCommand::computeMaterialID(5, BlendFunc::ALPHA_PREMULTIPLIED, fakeState(0x1000)));
}

// The growth of the process-wide index array, from a process where nothing
// has allocated it yet; "" or what went wrong.
std::string sharedIndexGrowthProblem()
{
    if (QuadCommand::sharedIndexCapacity() != -1)
        return "the shared indices exist before the first quad command";
    // Sized for the largest request below, so no command is told of more quads than exist.
    std::vector<V3F_C4B_T2F_Quad> quads(11000);
    auto first = std::make_unique<QuadCommand>();
    first->init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 10, Mat4::IDENTITY, 0);
    // Capacity counts indices, not quads: 2048 + 512 = 2560, which holds 426 whole quads. Quad
    // 425, checked next, is the last of them.
    if (QuadCommand::sharedIndexCapacity() != 2560)
        return "first capacity " + std::to_string(QuadCommand::sharedIndexCapacity()) + ", not 2048 and a quarter";
    const unsigned short* s = QuadCommand::sharedIndices();
    if (s[425 * 6 + 0] != 4 * 425 || s[425 * 6 + 5] != 4 * 425 + 1 || s[425 * 6 + 3] != 4 * 425 + 3)
        return "quad 425 is not indexed as two triangles of its four vertices";

    auto big = std::make_unique<QuadCommand>();
    // 10000 quads need 60000 indices; a quarter more would be 75000, so the cap applies.
    big->init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 10000, Mat4::IDENTITY, 0);
    if (QuadCommand::sharedIndexCapacity() != 65536)
        return "grown capacity " + std::to_string(QuadCommand::sharedIndexCapacity()) + ", not the 65536 cap";
    // The first command's array was retired, not freed: it still reads.
    if (first->getIndices()[6] != 4)
        return "the retired array no longer reads";

    auto tooMany = std::make_unique<QuadCommand>();
    // 11000 quads would need 66000 indices, and 65536 / 6 leaves room for 10922 whole quads.
    tooMany->init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 11000, Mat4::IDENTITY, 0);
    if (tooMany->getIndexCount() != QuadCommand::kMaxQuads * 6 ||
        tooMany->getVertexCount() != QuadCommand::kMaxQuads * 4)
        return "11000 quads were not cut to the most one array can index";
    return "";
}

TEST(QuadCommand, SharedIndicesGrowByAQuarterAndStopAt65536)
{
    // Checked in a fresh run of this program, whatever ran here before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the verdict out of the child process, and the text on stderr says
    // which step failed.
    EXPECT_EXIT(
        {
            const std::string problem = sharedIndexGrowthProblem();
            std::fprintf(stderr, "%s", problem.c_str());
            std::exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RenderCommand, ThreeDFlagWithoutCameraKeepsDepth)
{
    CustomCommand c;
    c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(c.is3D());
    EXPECT_EQ(c.getDepth(), 0.0f);
    {
        // The camera is visible only while this director lives, so the init inside the block is
        // the one that reads 7.5.
        test::FakeRenderDirector director;
        director.cameraVisiting = true;
        director.cameraDepth = 7.5f;
        c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    }
    EXPECT_EQ(c.getDepth(), 7.5f);
    // With no camera a 3D init leaves the earlier depth alone, while an init without the flag
    // resets it to 0.
    c.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_EQ(c.getDepth(), 7.5f);
    c.init(0, Mat4::IDENTITY, 0);
    EXPECT_FALSE(c.is3D());
    EXPECT_EQ(c.getDepth(), 0.0f);
}

TEST(GroupCommand, ReinitialisedEveryFrameKeepsItsQueue)
{
    // The renderer must exist before the groups, which get their queue IDs through
    // RenderEnvironment; declared first, it is also destroyed last.
    auto renderer = std::make_unique<Renderer>();
    ASSERT_EQ(RenderEnvironment::getRenderer(), renderer.get());
    GroupCommand group;
    const int id = group.getRenderQueueID();
    EXPECT_EQ(id, 1);
    for (int frame = 0; frame < 3; ++frame) {
        group.init(static_cast<float>(frame));
        EXPECT_EQ(group.getRenderQueueID(), id);
    }
    GroupCommand second;
    // The next free ID is still 2, so the three inits above took no further queues.
    EXPECT_EQ(second.getRenderQueueID(), 2);
}

} // namespace
