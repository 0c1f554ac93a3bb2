// Path constraints: bones placed one after another along a path attachment
// and turned along it, by position, spacing and rotate modes, on open and
// closed paths, and keyed by their timelines.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace e2d {
namespace {

using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

class SkeletonPathConstraintTest : public test::SkeletonRuntimeFixture {};

// The three paths the cases follow, as "vertices" of a path attachment
// (per anchor: its handle in, the anchor, its handle out).
//
// "line": open, from (0, 0) to (180, 240), handles a third of the way along,
// so the curve runs at even speed: the point at distance s is s * (0.6, 0.8)
// and the direction is atan2(0.8, 0.6) = 53.1301 degrees everywhere, also
// straight on past both ends. Its length is 300.
const char* const kLine = "\"vertexCount\": 6, \"lengths\": [300, 600], \"vertices\": "
                          "[-60, -80, 0, 0, 60, 80, 120, 160, 180, 240, 240, 320]";
// "arch": open, one curve (0,0) (0,100) (100,100) (100,0), not at constant
// speed, with a stated length of 200: a position is a share of the curve's
// parameter t. At t = 0.5 the point is (P0 + 3 P1 + 3 P2 + P3) / 8 =
// (50, 75) and the direction P3 + P2 - P1 - P0 = (200, 0): 0 degrees. At
// t = 0.25 the weights are 27/64, 27/64, 9/64, 1/64: (15.625, 56.25); the
// direction 3 (9/16 (0,100) + 6/16 (100,0) + 1/16 (0,-100)) points along
// (37.5, 50): 53.1301 degrees.
const char* const kArch = "\"vertexCount\": 6, \"constantSpeed\": false, \"lengths\": [200, 400], \"vertices\": "
                          "[0, -100, 0, 0, 0, 100, 100, 100, 100, 0, 100, -100]";
// "square": closed, anchors (0,0) (100,0) (100,100) (0,100), handles at the
// thirds of its edges: length 400, measured at constant speed; distance s
// wraps around. Edge 4 runs from (0,100) down to (0,0) (-90 degrees).
const char* const kSquare = "\"vertexCount\": 12, \"closed\": true, \"lengths\": [100, 200, 300, 400], \"vertices\": "
                            "[0, 33.333333, 0, 0, 33.333333, 0, 66.666667, 0, 100, 0, 100, 33.333333, "
                            "100, 66.666667, 100, 100, 66.666667, 100, 33.333333, 100, 0, 100, 0, 66.666667]";

struct Place {
    float x, y, rotation, scaleX;
};

// Bones b1, b2 and b3 of length 50 at the origin, unturned; c hangs 10 along
// b1. The slot "p" on the root shows the path.
std::string pathSkeleton(const char* path, const std::string& constraint, const std::string& animation = "")
{
    SkeletonJsonWriter w;
    w.bone("root").bone("b1", "root", 0, 0, 0, 50).bone("b2", "root", 0, 0, 0, 50).bone("b3", "root", 0, 0, 0, 50);
    w.bone("c", "b1", 10, 0);
    w.slot("p", "root", "path");
    w.attachment("default", "p", "path", std::string("\"type\": \"path\", ") + path);
    if (!animation.empty())
        w.animation("move", animation);
    std::string json = w.str();
    json.insert(json.find('{') + 1, "\"path\": [{\"name\": \"follow\", \"bones\": [\"b1\", \"b2\", \"b3\"], "
                                    "\"target\": \"p\", " +
                                        constraint + "}], ");
    return json;
}

TEST_F(SkeletonPathConstraintTest, BonesArePlacedAlongThePathAsTheModesSay)
{
    const struct {
        const char* what;
        const char* path;
        const char* constraint;
        Place places[3];
    } rows[] = {
        // Percent position: 0.1 of 300 = 30; length spacing: each bone's
        // length (50) further: 30, 80, 130.
        {"percent position, length spacing",
         kLine,
         "\"position\": 0.1",
         {{18, 24, 53.1301f, 1}, {48, 64, 53.1301f, 1}, {78, 104, 53.1301f, 1}}},
        // Fixed position 30 and fixed spacing 60: 30, 90, 150.
        {"fixed position and spacing",
         kLine,
         "\"positionMode\": \"fixed\", \"position\": 30, \"spacingMode\": \"fixed\", \"spacing\": 60",
         {{18, 24, 53.1301f, 1}, {54, 72, 53.1301f, 1}, {90, 120, 53.1301f, 1}}},
        // Percent spacing 0.25 of 300 = 75: 30, 105, 180.
        {"percent spacing",
         kLine,
         "\"position\": 0.1, \"spacingMode\": \"percent\", \"spacing\": 0.25",
         {{18, 24, 53.1301f, 1}, {63, 84, 53.1301f, 1}, {108, 144, 53.1301f, 1}}},
        // 290, 340, 390: the last two straight on past the end.
        {"past the end",
         kLine,
         "\"positionMode\": \"fixed\", \"position\": 290",
         {{174, 232, 53.1301f, 1}, {204, 272, 53.1301f, 1}, {234, 312, 53.1301f, 1}}},
        // -40, 10, 60: the first straight on before the start.
        {"before the start",
         kLine,
         "\"positionMode\": \"fixed\", \"position\": -40",
         {{-24, -32, 53.1301f, 1}, {6, 8, 53.1301f, 1}, {36, 48, 53.1301f, 1}}},
        // Spacing length + 10: 30, 90, 150; half way from the setup pose (at
        // the origin, unturned) to those places and angles.
        {"half mixes",
         kLine,
         "\"position\": 0.1, \"spacing\": 10, \"rotateMix\": 0.5, \"translateMix\": 0.5",
         {{9, 12, 26.5651f, 1}, {27, 36, 26.5651f, 1}, {45, 60, 26.5651f, 1}}},
        {"offset rotation",
         kLine,
         "\"position\": 0.1, \"rotation\": 10",
         {{18, 24, 63.1301f, 1}, {48, 64, 63.1301f, 1}, {78, 104, 63.1301f, 1}}},
        // Chain on a straight path: each bone points at the next one's
        // place, along the line, its tip on it.
        {"chain on a line",
         kLine,
         "\"position\": 0.1, \"rotateMode\": \"chain\"",
         {{18, 24, 53.1301f, 1}, {48, 64, 53.1301f, 1}, {78, 104, 53.1301f, 1}}},
        // Chain scale, fixed spacing 100: places 30, 130, 230 and 330 (past
        // the end); each bone is stretched to 100 / 50 = 2 to reach the next.
        {"chain scale",
         kLine,
         "\"position\": 0.1, \"rotateMode\": \"chainScale\", \"spacingMode\": \"fixed\", \"spacing\": 100",
         {{18, 24, 53.1301f, 2}, {78, 104, 53.1301f, 2}, {138, 184, 53.1301f, 2}}},
        // Not at constant speed, shares of t: 0.25 and (with fixed spacing
        // 50 of the stated 200) 0.5 and 0.75; t = 0.75 mirrors t = 0.25:
        // (84.375, 56.25) at -53.1301 degrees.
        {"curve by its parameter",
         kArch,
         "\"position\": 0.25, \"spacingMode\": \"fixed\", \"spacing\": 50",
         {{15.625f, 56.25f, 53.1301f, 1}, {50, 75, 0, 1}, {84.375f, 56.25f, -53.1301f, 1}}},
        // Closed: 0.9 of 400 = 360 on the last edge, 60 down from (0,100);
        // then 410 and 460 wrap round to 10 and 60 along the first edge.
        {"closed path wraps around", kSquare, "\"position\": 0.9", {{0, 40, -90, 1}, {10, 0, 0, 1}, {60, 0, 0, 1}}},
        // Chain round the corner: places (0,40), (10,0), (60,0), (100,10).
        // b1 at (0,40) points at (10,0): atan2(-40, 10) = -75.9638; its tip,
        // 50 along, is where b2 starts: (12.1268, -8.5071). b2 points from
        // there at (60,0): 10.0763, its tip (61.3556, 0.2409); b3 from there
        // at (100,10): 14.1729.
        {"chain round a corner",
         kSquare,
         "\"position\": 0.9, \"rotateMode\": \"chain\"",
         {{0, 40, -75.9638f, 1}, {12.1268f, -8.5071f, 10.0763f, 1}, {61.3556f, 0.2409f, 14.1729f, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        test::LoadedSkeleton loaded = load(pathSkeleton(row.path, row.constraint));
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        spine::Skeleton skeleton(loaded.data.get());
        skeleton.updateWorldTransform();
        const char* names[] = {"b1", "b2", "b3"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            const spine::Bone& bone = *skeleton.findBone(names[i]);
            EXPECT_NEAR(bone.worldX, row.places[i].x, 2e-3f);
            EXPECT_NEAR(bone.worldY, row.places[i].y, 2e-3f);
            EXPECT_NEAR(bone.getWorldRotationX(), row.places[i].rotation, 2e-3f);
            EXPECT_NEAR(bone.getWorldScaleX(), row.places[i].scaleX, 1e-3f);
        }
        // The child of a moved bone is posed after it.
        const spine::Bone& b1 = *skeleton.findBone("b1");
        const spine::Bone& c = *skeleton.findBone("c");
        EXPECT_NEAR(c.worldX, b1.worldX + 10.0f * b1.a, 1e-3f);
        EXPECT_NEAR(c.worldY, b1.worldY + 10.0f * b1.c, 1e-3f);
    }
}

TEST_F(SkeletonPathConstraintTest, TimelinesKeyPositionSpacingAndMixes)
{
    // Half way through: position 0.3 (90), spacing 10 (places 90, 150, 210)
    // and both mixes 0.5, so the bones go half way from the origin.
    const std::string animation =
        "\"path\": {\"follow\": {\"position\": " + keys({{0.0f, "\"position\": 0.1"}, {1.0f, "\"position\": 0.5"}}) +
        ", \"spacing\": " + keys({{0.0f, "\"spacing\": 0"}, {1.0f, "\"spacing\": 20"}}) +
        ", \"mix\": " + keys({{0.0f, ""}, {1.0f, "\"rotateMix\": 0, \"translateMix\": 0"}}) + "}}";
    test::LoadedSkeleton loaded = load(pathSkeleton(kLine, "\"position\": 0.1", animation));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    const spine::Animation& move = *loaded.data->findAnimation("move");
    move.apply(skeleton, -1.0f, 0.5f, false, nullptr, 1.0f, spine::MixBlend::Setup, spine::MixDirection::In);
    skeleton.updateWorldTransform();
    const Place expected[] = {{27, 36, 26.5651f, 1}, {45, 60, 26.5651f, 1}, {63, 84, 26.5651f, 1}};
    const char* names[] = {"b1", "b2", "b3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const spine::Bone& bone = *skeleton.findBone(names[i]);
        EXPECT_NEAR(bone.worldX, expected[i].x, 2e-3f);
        EXPECT_NEAR(bone.worldY, expected[i].y, 2e-3f);
        EXPECT_NEAR(bone.getWorldRotationX(), expected[i].rotation, 2e-3f);
    }
    // Back to the setup pose.
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("b1")->worldX, 18.0f, 2e-3f);
}

TEST_F(SkeletonPathConstraintTest, TheBonesFollowThePathsDeformKeys)
{
    // The path "line" keyed whole: at 1 s every vertex 30 to the right. At
    // 2 s only the end anchor and its handles (from offset 6) are keyed,
    // lifted by 60: the curve from (0, 0) bends up to (180, 300).
    const std::string shifted = "[30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0]";
    const std::string animation = "\"deform\": {\"default\": {\"p\": {\"path\": " +
                                  keys({{0.0f, ""},
                                        {1.0f, "\"vertices\": " + shifted},
                                        {2.0f, "\"offset\": 6, \"vertices\": [0, 60, 0, 60, 0, 60]"}}) +
                                  "}}}";
    test::LoadedSkeleton loaded = load(pathSkeleton(kLine, "\"positionMode\": \"fixed\", \"position\": 30", animation));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    const spine::Animation& move = *loaded.data->findAnimation("move");
    // Places 30, 80, 130 along the line: (18, 24), (48, 64), (78, 104),
    // shifted by half of 30 at 0.5 s and by 30 at 1 s.
    const struct {
        float time;
        Place places[3];
    } rows[] = {
        {0.0f, {{18, 24, 53.1301f, 1}, {48, 64, 53.1301f, 1}, {78, 104, 53.1301f, 1}}},
        {0.5f, {{33, 24, 53.1301f, 1}, {63, 64, 53.1301f, 1}, {93, 104, 53.1301f, 1}}},
        {1.0f, {{48, 24, 53.1301f, 1}, {78, 64, 53.1301f, 1}, {108, 104, 53.1301f, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("at " + std::to_string(row.time));
        spine::Skeleton skeleton(loaded.data.get());
        move.apply(skeleton, -1.0f, row.time, false, nullptr, 1.0f, spine::MixBlend::Setup, spine::MixDirection::In);
        skeleton.updateWorldTransform();
        const char* names[] = {"b1", "b2", "b3"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            const spine::Bone& bone = *skeleton.findBone(names[i]);
            EXPECT_NEAR(bone.worldX, row.places[i].x, 2e-3f);
            EXPECT_NEAR(bone.worldY, row.places[i].y, 2e-3f);
            EXPECT_NEAR(bone.getWorldRotationX(), row.places[i].rotation, 2e-3f);
        }
    }
    // The last anchor keyed alone: the bones leave the straight line.
    spine::Skeleton bent(loaded.data.get());
    move.apply(bent, -1.0f, 2.0f, false, nullptr, 1.0f, spine::MixBlend::Setup, spine::MixDirection::In);
    bent.updateWorldTransform();
    const spine::Bone& b3 = *bent.findBone("b3");
    EXPECT_GT(std::abs(b3.worldX * 0.8f - b3.worldY * 0.6f), 1.0f) << b3.worldX << ", " << b3.worldY;
    // Back to the setup pose, the deform is dropped.
    bent.setToSetupPose();
    bent.updateWorldTransform();
    EXPECT_NEAR(bent.findBone("b3")->worldX, 78.0f, 2e-3f);
}

TEST_F(SkeletonPathConstraintTest, BadConstraintsAreRefusedWithALogLine)
{
    // A target slot that does not exist; the path's slot on a bone the
    // constraint moves (c hangs under b1); an unknown mode.
    std::string missing = pathSkeleton(kLine, "\"position\": 0.1");
    missing.replace(missing.find("\"target\": \"p\""), 13, "\"target\": \"q\"");
    std::string cycle = pathSkeleton(kLine, "\"position\": 0.1");
    cycle.replace(cycle.find("\"bone\": \"root\""), 14, "\"bone\": \"c\"");
    const std::pair<std::string, const char*> cases[] = {
        {missing, "unknown target slot 'q'"},
        {cycle, "hangs under a bone it moves"},
        {pathSkeleton(kLine, "\"rotateMode\": \"spin\""), "unknown rotate mode"},
    };
    for (const auto& [json, why] : cases) {
        SCOPED_TRACE(why);
        logCapture->clear();
        EXPECT_EQ(load(json).data, nullptr);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find(why), std::string::npos) << logCapture->line(0);
    }
}

} // namespace
} // namespace e2d
