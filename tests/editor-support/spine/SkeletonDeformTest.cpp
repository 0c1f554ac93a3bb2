// Deform keys on meshes (unweighted: vertex positions; weighted: offsets of
// the bone entries) and linked meshes that share a parent's vertices and,
// when they inherit deforms, its deform keys.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace e2d {
namespace {

using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

class SkeletonDeformTest : public test::SkeletonRuntimeFixture {
protected:
    // Slot "m" on bone "b" (at 100, 0) shows the square mesh "sheet" (red,
    // 0..10 each way) or its linked copies "copy" (follows sheet's deforms)
    // and "own" (does not). Slot "w" shows "bent": a weighted triangle, its
    // first vertex on the root, the others half on each bone. "wave" moves
    // sheet's vertex 1 (10, 0) by +6 x at 0 s back to its place at 1 s, and
    // bent's second bone entry by (0, 4) at 0 s to (0, 8) at 1 s.
    static std::string skeletonJson()
    {
        SkeletonJsonWriter w;
        w.bone("root").bone("b", "root", 100, 0);
        w.slot("m", "b", "sheet").slot("w", "root", "bent");
        const std::string square = "\"uvs\": [0,0, 1,0, 1,1, 0,1], \"triangles\": [0,1,2, 2,3,0], \"hull\": 4";
        w.attachment("default", "m", "sheet",
                     "\"type\": \"mesh\", \"path\": \"red\", \"vertices\": [0,0, 10,0, 10,10, 0,10], " + square);
        w.attachment("default", "m", "copy", "\"type\": \"linkedmesh\", \"path\": \"green\", \"parent\": \"sheet\"");
        w.attachment("default", "m", "own",
                     "\"type\": \"linkedmesh\", \"path\": \"blue\", \"parent\": \"sheet\", \"deform\": false");
        w.attachment("default", "w", "bent",
                     "\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [0,0, 1,0, 0,1], \"triangles\": [0,1,2], "
                     "\"hull\": 3, \"vertices\": [1, 0, 0,0, 1,  2, 0, 10,0, 0.5, 1, -90,0, 0.5,  "
                     "2, 0, 0,10, 0.5, 1, -100,10, 0.5]");
        w.animation(
            "wave",
            "\"deform\": {\"default\": {\"m\": {\"sheet\": " +
                keys({{0.0f, "\"offset\": 2, \"vertices\": [6, 0]"}, {1.0f, ""}}) + "}, \"w\": {\"bent\": " +
                keys({{0.0f, "\"offset\": 2, \"vertices\": [0, 4]"}, {1.0f, "\"offset\": 2, \"vertices\": [0, 8]"}}) +
                "}}}");
        return w.str();
    }
};

TEST_F(SkeletonDeformTest, MeshesFollowTheirDeformKeys)
{
    test::LoadedSkeleton loaded = load(skeletonJson());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("wave"), false);

    // x of sheet's vertex 1 (world, on bone b at 100) and bent's vertex 1
    // (world: half of (10, 0) on the root, half of (-90, 0) on b).
    const struct {
        float delta;
        const char* shown; // in slot m
        float sheetX;
        float bentY;
    } rows[] = {
        {0.0f, "sheet", 116, 2}, {0.5f, "sheet", 113, 3}, {0.0f, "copy", 113, 3},
        {0.0f, "own", 110, 3},   {0.5f, "copy", 110, 4},  {0.5f, "sheet", 110, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.shown) + " after " + std::to_string(row.delta));
        ASSERT_TRUE(skeleton.setAttachment("m", row.shown));
        state.update(row.delta);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        float world[8];
        const spine::Slot& m = *skeleton.findSlot("m");
        static_cast<const spine::MeshAttachment*>(m.attachment)->computeWorldVertices(m, world);
        EXPECT_NEAR(world[2], row.sheetX, 1e-4f);
        EXPECT_NEAR(world[3], 0.0f, 1e-4f);
        const spine::Slot& w = *skeleton.findSlot("w");
        static_cast<const spine::MeshAttachment*>(w.attachment)->computeWorldVertices(w, world);
        EXPECT_NEAR(world[2], 10.0f * 0.5f + 10.0f * 0.5f, 1e-4f);
        EXPECT_NEAR(world[3], row.bentY, 1e-4f);
    }
}

TEST_F(SkeletonDeformTest, LinkedMeshesShareTheirParentsVerticesWithTheirOwnRegion)
{
    test::LoadedSkeleton loaded = load(skeletonJson());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    ASSERT_TRUE(skeleton.setAttachment("m", "copy"));
    const auto* copy = static_cast<const spine::MeshAttachment*>(skeleton.findSlot("m")->attachment);
    const auto* sheet = static_cast<const spine::MeshAttachment*>(skeleton.getAttachment(0, "sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(copy->vertices, sheet->vertices);
    EXPECT_EQ(copy->triangles, sheet->triangles);
    EXPECT_EQ(copy->deformAttachment, sheet);
    // green sits at (8, 0) of the 32 x 32 page, red at (0, 0).
    EXPECT_NEAR(copy->uvs[0] - sheet->uvs[0], 8.0f / 32.0f, 1e-6f);
}

TEST_F(SkeletonDeformTest, BadDeformsAndLinksAreRefused)
{
    const std::string good = skeletonJson();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        std::string json;
        const char* why;
    } rows[] = {
        {replaced("\"offset\": 2, \"vertices\": [6, 0]", "\"offset\": 7, \"vertices\": [6, 0]"), "run past"},
        {replaced("\"offset\": 2, \"vertices\": [6, 0]", "\"offset\": -1, \"vertices\": [6, 0]"), "run past"},
        {replaced("\"parent\": \"sheet\", \"deform\"", "\"parent\": \"nothing\", \"deform\""),
         "'skins': linked mesh 'own' of skin 'default': its parent 'nothing' is not in skin 'default'"},
        {replaced("\"deform\": {\"default\": {\"m\": {\"sheet\":", "\"deform\": {\"default\": {\"m\": {\"copy2\":"),
         "which is no vertex attachment of its slot"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        logCapture->clear();
        EXPECT_EQ(load(row.json).data, nullptr);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find(row.why), std::string::npos) << logCapture->line(0);
    }
}

} // namespace
} // namespace e2d
