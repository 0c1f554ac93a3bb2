// Transform constraints: a bone takes on its target's rotation, position and
// scale, in world space or in local values, absolutely or added to its own,
// each mixed by its own amount.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace e2d {
namespace {

using test::skeletons::SkeletonJsonWriter;

// Checks how a transform constraint changes a bone's world pose. Each test builds a small skeleton
// as JSON text, splices the constraint into it and loads it through the fixture without GL. The
// first poses the skeleton and compares the bone and its child with worked values; the second
// expects a circular constraint to be refused with a log line.
class SkeletonTransformConstraintTest : public test::SkeletonRuntimeFixture {};

TEST_F(SkeletonTransformConstraintTest, BonesFollowTheirTargetAsTheConstraintSays)
{
    // Target "t" at (50, 20) turned 30 degrees and stretched 2 along x;
    // "b" at (10, 0) turned 10 degrees; "c" hangs 5 along b.
    const struct {
        // A mix left out of the members counts as full: the first row names no rotateMix and takes
        // all 30 degrees. At 0.5 the result is 10 + (30 - 10) * 0.5 = 20. The offset of 10 runs
        // along the target's turned and stretched x axis: 50 + 20 * cos 30 = 67.3205 and 20 + 20 *
        // sin 30 = 30.
        const char* what;
        const char* members;
        float rotation, x, y, scaleX;
    } rows[] = {
        {"world, rotation only", "\"translateMix\": 0, \"scaleMix\": 0, \"shearMix\": 0", 30, 10, 0, 1},
        {"world, half the rotation", "\"rotateMix\": 0.5, \"translateMix\": 0, \"scaleMix\": 0, \"shearMix\": 0", 20,
         10, 0, 1},
        {"world, position and scale", "\"rotateMix\": 0, \"shearMix\": 0", 10, 50, 20, 2},
        {"world, offset position", "\"rotateMix\": 0, \"scaleMix\": 0, \"shearMix\": 0, \"x\": 10", 10, 67.3205f, 30,
         1},
        {"world, added", "\"relative\": true, \"translateMix\": 0, \"shearMix\": 0", 40, 10, 0, 2},
        {"local", "\"local\": true, \"shearMix\": 0", 30, 50, 20, 2},
        {"local, added", "\"local\": true, \"relative\": true, \"shearMix\": 0", 40, 60, 20, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SkeletonJsonWriter w;
        w.bone("root").bone("t", "root", 50, 20, 30).boneExtra("\"scaleX\": 2").bone("b", "root", 10, 0, 10);
        w.bone("c", "b", 5, 0);
        std::string json = w.str();
        // Goes in right after the opening brace, so the constraint stands before the bones it
        // names and the reader cannot depend on their order in the text.
        json.insert(json.find('{') + 1, std::string("\"transform\": [{\"name\": \"follow\", \"bones\": [\"b\"], "
                                                    "\"target\": \"t\", ") +
                                            row.members + "}], ");
        test::LoadedSkeleton loaded = load(json);
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        spine::Skeleton skeleton(loaded.data.get());
        skeleton.updateWorldTransform();
        const spine::Bone& b = *skeleton.findBone("b");
        EXPECT_NEAR(b.getWorldRotationX(), row.rotation, 1e-3f);
        EXPECT_NEAR(b.worldX, row.x, 1e-3f);
        EXPECT_NEAR(b.worldY, row.y, 1e-3f);
        EXPECT_NEAR(b.getWorldScaleX(), row.scaleX, 1e-3f);
        // The child follows the constrained bone.
        const spine::Bone& c = *skeleton.findBone("c");
        // The child has a local y of 0, so only its x of 5 counts. A child posed before the
        // constraint ran would miss this place.
        EXPECT_NEAR(c.worldX, b.worldX + 5.0f * b.a, 1e-3f);
        EXPECT_NEAR(c.worldY, b.worldY + 5.0f * b.c, 1e-3f);
    }
}

TEST_F(SkeletonTransformConstraintTest, TargetsThatFollowTheirOwnBonesAreRefused)
{
    SkeletonJsonWriter w;
    w.bone("root").bone("b", "root").bone("t", "b");
    std::string json = w.str();
    // "t" is a child of "b", so moving "b" to its target would move the target as well.
    json.insert(json.find('{') + 1, "\"transform\": [{\"name\": \"loop\", \"bones\": [\"b\"], \"target\": \"t\"}], ");
    EXPECT_EQ(load(json).data, nullptr);
    ASSERT_EQ(logCapture->size(), 1u);
    EXPECT_NE(logCapture->line(0).find("hangs under a bone it moves"), std::string::npos) << logCapture->line(0);
}

} // namespace
} // namespace e2d
