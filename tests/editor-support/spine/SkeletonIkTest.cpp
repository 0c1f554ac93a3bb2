// Inverse kinematics: one bone aimed at a target, a parent and child bent to
// reach one (bend direction, mix, softness, stretch), keys of the mix, and
// constraints that are refused.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>
#include <functional>
#include <string>

namespace e2d {
namespace {

using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

// upper (50 long) and lower (50 long, at the end of upper) from the origin,
// hand at the end of lower; gun (10 long) at (0, -30); target and sight are
// free bones. "arm" bends
// upper and lower toward target; "aim" turns gun toward sight.
SkeletonJsonWriter ikWriter()
{
    SkeletonJsonWriter w;
    w.bone("root").bone("upper", "root", 0, 0, 0, 50).bone("lower", "upper", 50, 0, 0, 50);
    w.bone("gun", "root", 0, -30, 0, 10).bone("target", "root").bone("sight", "root");
    // Posed after the constraint moved its parent.
    w.bone("hand", "lower", 50, 0);
    return w;
}

// The writer has no constraints: they go in at the front of the document.
std::string withConstraints(const std::string& json, const std::string& arm, const std::string& aim)
{
    std::string list = "\"ik\": [{\"name\": \"arm\", \"bones\": [\"upper\", \"lower\"], \"target\": \"target\"" + arm +
                       "}, {\"name\": \"aim\", \"bones\": [\"gun\"], \"target\": \"sight\"" + aim + "}], ";
    std::string out = json;
    out.insert(out.find('{') + 1, list);
    return out;
}

class SkeletonIkTest : public test::SkeletonRuntimeFixture {
protected:
    // Loads the skeleton, puts "target" at (x, y), poses it and hands it to
    // `check`.
    void posed(const std::string& json, float x, float y, const std::function<void(spine::Skeleton&)>& check)
    {
        test::LoadedSkeleton loaded = load(json);
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        spine::Skeleton skeleton(loaded.data.get());
        skeleton.findBone("target")->x = x;
        skeleton.findBone("target")->y = y;
        skeleton.updateWorldTransform();
        check(skeleton);
    }
};

TEST_F(SkeletonIkTest, ChainsReachTheirTargets)
{
    const float bend = std::acos(0.44f) * 180.0f / 3.14159265f; // 63.896 degrees at (60, 60)
    const float lean = 31.9478f;                                // the upper bone's lean from the target line
    const struct {
        const char* what;
        std::string arm;
        float targetX, targetY;
        float upper, lower; // local rotations
        float endX, endY;   // the end of lower
    } rows[] = {
        {"bend positive", "", 60, 60, 45 - lean, bend, 60, 60},
        {"bend negative", ", \"bendPositive\": false", 60, 60, 45 + lean, -bend, 60, 60},
        {"half mixed", ", \"mix\": 0.5", 60, 60, (45 - lean) / 2, bend / 2, NAN, NAN},
        {"out of reach: straight", "", 200, 0, 0, 0, 100, 0},
        {"out of reach, stretched", ", \"stretch\": true", 200, 0, 0, 0, 200, 0},
        // At full reach a softness of 20 leaves the chain 5 short.
        {"soft", ", \"softness\": 20", 100, 0, NAN, NAN, 95, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        posed(withConstraints(ikWriter().str(), row.arm, ""), row.targetX, row.targetY, [&](spine::Skeleton& skeleton) {
            const spine::Bone& upper = *skeleton.findBone("upper");
            const spine::Bone& lower = *skeleton.findBone("lower");
            if (!std::isnan(row.upper)) {
                EXPECT_NEAR(upper.arotation, row.upper, 1e-2f);
                EXPECT_NEAR(lower.arotation, row.lower, 1e-2f);
            }
            if (!std::isnan(row.endX)) {
                EXPECT_NEAR(lower.worldX + 50.0f * lower.a, row.endX, 1e-2f);
                EXPECT_NEAR(lower.worldY + 50.0f * lower.c, row.endY, 1e-2f);
                EXPECT_NEAR(skeleton.findBone("hand")->worldX, row.endX, 1e-2f);
                EXPECT_NEAR(skeleton.findBone("hand")->worldY, row.endY, 1e-2f);
            }
            // The animated pose itself is left alone.
            EXPECT_EQ(upper.rotation, 0.0f);
        });
    }
}

// A mix moves each bone of a chain the short way from its pose toward the
// solved rotation, a mirrored parent (negative x scale: a half turn and a
// mirror) included: at half a mix each bone has turned half of the solved
// change brought within half a turn, never the long way round.
TEST_F(SkeletonIkTest, AMixTurnsAMirroredChainTheShortWay)
{
    const struct {
        const char* what;
        float upperRotation, upperScaleX, upperScaleY, lowerScaleX;
        float targetX, targetY;
    } rows[] = {
        {"mirrored parent", -150, -1, 1, 1, 60, 30},
        {"mirrored parent, turned the other way", 160, -1, 1, 1, -20, -70},
        {"mirrored parent and child", 170, -1, 1, -1, 40, -60},
        {"mirrored child", 0, 1, 1, -1, 60, 30},
        {"parent mirrored in y", -170, 1, -1, 1, -50, 40},
    };
    auto wrap = [](float degrees) { return degrees - 360.0f * std::round(degrees / 360.0f); };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SkeletonJsonWriter w;
        w.bone("root").bone("upper", "root", 0, 0, row.upperRotation, 50);
        w.boneExtra("\"scaleX\": " + std::to_string(row.upperScaleX) +
                    ", \"scaleY\": " + std::to_string(row.upperScaleY));
        w.bone("lower", "upper", 50, 0, 0, 50).boneExtra("\"scaleX\": " + std::to_string(row.lowerScaleX));
        w.bone("target", "root").bone("sight", "root").bone("gun", "root");
        float solvedUpper = 0, solvedLower = 0;
        for (const char* mix : {"", ", \"mix\": 0.5"}) {
            posed(withConstraints(w.str(), mix, ""), row.targetX, row.targetY, [&](spine::Skeleton& skeleton) {
                const spine::Bone& upper = *skeleton.findBone("upper");
                const spine::Bone& lower = *skeleton.findBone("lower");
                if (!*mix) {
                    // Solved whole: the end of lower is on the target.
                    EXPECT_NEAR(lower.worldX + 50.0f * lower.a, row.targetX, 1e-2f);
                    EXPECT_NEAR(lower.worldY + 50.0f * lower.c, row.targetY, 1e-2f);
                    solvedUpper = upper.arotation;
                    solvedLower = lower.arotation;
                    return;
                }
                const float upperChange = wrap(solvedUpper - row.upperRotation);
                const float lowerChange = wrap(solvedLower);
                EXPECT_NEAR(upper.arotation, row.upperRotation + upperChange / 2, 1e-2f) << "solved " << solvedUpper;
                EXPECT_NEAR(lower.arotation, lowerChange / 2, 1e-2f) << "solved " << solvedLower;
            });
        }
    }
}

TEST_F(SkeletonIkTest, OneBoneTurnsAndStretchesTowardItsTarget)
{
    const struct {
        const char* aim;
        float sightX, sightY;
        float rotation, scaleX, scaleY;
    } rows[] = {
        {"", 10, -20, 45, 1, 1},
        {", \"stretch\": true", 30, -30, 0, 3, 1},
        {", \"stretch\": true, \"uniform\": true", 0, -10, 90, 2, 2},
        // Nearer than its length: only compress shortens it.
        {", \"stretch\": true", 0, -25, 90, 1, 1},
        {", \"compress\": true", 0, -25, 90, 0.5f, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aim);
        test::LoadedSkeleton loaded = load(withConstraints(ikWriter().str(), "", row.aim));
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        spine::Skeleton skeleton(loaded.data.get());
        skeleton.findBone("sight")->x = row.sightX;
        skeleton.findBone("sight")->y = row.sightY;
        skeleton.updateWorldTransform();
        const spine::Bone& gun = *skeleton.findBone("gun");
        EXPECT_NEAR(gun.arotation, row.rotation, 1e-3f);
        EXPECT_NEAR(gun.ascaleX, row.scaleX, 1e-3f);
        EXPECT_NEAR(gun.ascaleY, row.scaleY, 1e-3f);
    }
}

TEST_F(SkeletonIkTest, KeysMixTheConstraintInAndOut)
{
    SkeletonJsonWriter w = ikWriter();
    w.animation("relax", "\"ik\": {\"aim\": " + keys({{0.0f, "\"mix\": 1"}, {1.0f, "\"mix\": 0"}}) + "}");
    test::LoadedSkeleton loaded = load(withConstraints(w.str(), "", ""));
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    skeleton.findBone("sight")->x = 10;
    skeleton.findBone("sight")->y = -20;
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("relax"), false);
    const struct {
        float delta, mix, rotation;
    } rows[] = {{0.0f, 1, 45}, {0.5f, 0.5f, 22.5f}, {0.5f, 0, 0}};
    for (const auto& row : rows) {
        state.update(row.delta);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        EXPECT_NEAR(skeleton.findIkConstraint("aim")->mix, row.mix, 1e-5f);
        EXPECT_NEAR(skeleton.findBone("gun")->arotation, row.rotation, 1e-3f);
    }
}

TEST_F(SkeletonIkTest, ConstraintsOnMissingBonesOrCyclesAreRefused)
{
    const struct {
        const char* what;
        std::string arm;
        const char* why;
    } rows[] = {
        {"missing target", ", \"target\": \"nobody\"", "unknown target"},
        {"target under the chain", ", \"target\": \"lower\"", "hangs under"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string json = withConstraints(ikWriter().str(), "", "");
        // Replace the arm's target.
        const std::string from = "\"target\": \"target\"";
        json.replace(json.find(from), from.size(), row.arm.substr(2));
        logCapture->clear();
        EXPECT_EQ(load(json).data, nullptr);
        ASSERT_EQ(logCapture->size(), 1u);
        EXPECT_NE(logCapture->line(0).find(row.why), std::string::npos) << logCapture->line(0);
    }
    std::string json = withConstraints(ikWriter().str(), "", "");
    const std::string bones = "[\"upper\", \"lower\"]";
    json.replace(json.find(bones), bones.size(), "[\"upper\", \"gun\"]");
    logCapture->clear();
    EXPECT_EQ(load(json).data, nullptr);
    ASSERT_EQ(logCapture->size(), 1u);
    EXPECT_NE(logCapture->line(0).find("not a child"), std::string::npos) << logCapture->line(0);
}

} // namespace
} // namespace e2d
