// Posing a generated skeleton: bone world transforms over time, curves,
// attachment switches, skins, draw order, colours and attachment vertices.

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace e2d {
namespace {

using test::SkeletonRuntimeFixture;
using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

constexpr float kPi = 3.14159265358979323846f;

// root at (10, 20); upper on root, 50 long; lower at the end of upper.
SkeletonJsonWriter armWriter()
{
    // The arguments after the parent are x, y, rotation and length. Lower sits at x 50, which is
    // the length of upper, so its origin is the tip of upper and moves in a circle when upper
    // turns.
    SkeletonJsonWriter w;
    w.bone("root", "", 10, 20).bone("upper", "root", 0, 0, 0, 50).bone("lower", "upper", 50, 0, 0, 40);
    // The order in which slots are added is the setup draw order; the draw order test counts on
    // body, then hand.
    w.slot("body", "root", "red").slot("hand", "lower", "green");
    w.region("default", "body", "red", 16, 16).region("default", "hand", "green", 8, 8);
    // Hand starts on green. Blue is a second region of the same slot that shows only when
    // something switches to it, as the attachment keys of "flash" do.
    w.region("default", "hand", "blue", 8, 8);
    return w;
}

// Poses the skeleton at time t of the animation, played from 0 in one step.
void poseAt(spine::Skeleton& skeleton, spine::AnimationState& state, float t)
{
    // The state keeps its own clock and update adds to it, so t is a step: a second call on the
    // same state goes on from where the first ended. The order matters as well: apply writes the
    // local pose at the new time, and updateWorldTransform then derives the world values from that
    // pose.
    state.update(t);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
}

// load(), standardAtlas() and logCapture come from the shared fixture; a test adds only its
// skeleton and its expectations.
class SkeletonPoseTest : public SkeletonRuntimeFixture {};

TEST_F(SkeletonPoseTest, BoneWorldTransformsFollowTheAnimationAtFixedTimes)
{
    SkeletonJsonWriter w = armWriter();
    // The rotations end at 1 s but the root's translation runs to 2 s, so the longest timeline
    // sets the duration. Translate keys are offsets from the setup pose: with the root at x 10,
    // the key x 40 means 50 at 2 s.
    w.animation("swing",
                "\"bones\": {\"upper\": {\"rotate\": " + keys({{0.0f, "\"angle\": 0"}, {1.0f, "\"angle\": 90"}}) +
                    "}, \"lower\": {\"rotate\": " + keys({{0.0f, "\"angle\": 0"}, {1.0f, "\"angle\": -90"}}) +
                    "}, \"root\": {\"translate\": " +
                    keys({{0.0f, "\"x\": 0, \"y\": 0"}, {2.0f, "\"x\": 40, \"y\": 0"}}) + "}}");
    test::LoadedSkeleton loaded = load(w.str());
    // ASSERT ends the test here, before the null data is dereferenced below; the last log line, if
    // there is one, is shown as the reason.
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    // The row at 2.5 s depends on this length: one loop of 2 s leaves 0.5 s.
    ASSERT_FLOAT_EQ(loaded.data->findAnimation("swing")->getDuration(), 2.0f);

    // The upper bone turns to 90 degrees in the first second and holds; the
    // lower one turns back as much, so it stays level. The root slides 20
    // units a second. 2.5 s loops round to 0.5 s.
    const struct {
        float time;
        // 10 plus 20 times the looped time: at 1.5 s it is 10 + 30 = 40.
        float rootX;
        float upperAngle;
    } rows[] = {{0.0f, 10, 0}, {0.5f, 20, 45}, {1.0f, 30, 90}, {1.5f, 40, 90}, {2.5f, 20, 45}};
    for (const auto& row : rows) {
        // A fresh skeleton and state for each row, so that row.time counts from 0 instead of
        // adding to the rows before it.
        spine::Skeleton skeleton(loaded.data.get());
        spine::AnimationStateData stateData(loaded.data.get());
        spine::AnimationState state(&stateData);
        state.setAnimation(0, loaded.data->findAnimation("swing"), true);
        poseAt(skeleton, state, row.time);

        const spine::Bone& lower = *skeleton.findBone("lower");
        const float radians = row.upperAngle * kPi / 180.0f;
        SCOPED_TRACE(row.time);
        EXPECT_NEAR(skeleton.findBone("root")->worldX, row.rootX, 1e-3f);
        EXPECT_NEAR(skeleton.findBone("upper")->getWorldRotationX(), row.upperAngle, 1e-3f);
        // Lower's origin is the tip of upper, 50 units from the root at upper's angle. At 0.5 s
        // the root is at x 20 and the angle is 45, so the tip is at 20 + 35.36 = 55.36 in both x
        // and y.
        EXPECT_NEAR(lower.worldX, row.rootX + 50.0f * std::cos(radians), 1e-3f);
        EXPECT_NEAR(lower.worldY, 20.0f + 50.0f * std::sin(radians), 1e-3f);
        // The two rotations cancel, 45 - 45 at 0.5 s, so lower keeps the root's direction although
        // its origin travels.
        EXPECT_NEAR(lower.getWorldRotationX(), 0.0f, 1e-3f);
        EXPECT_NEAR(lower.getWorldScaleX(), 1.0f, 1e-5f);
    }
}

TEST_F(SkeletonPoseTest, ScaleAndShearKeysMultiplyAndAddToTheSetupPose)
{
    SkeletonJsonWriter w = armWriter();
    // The extra fields belong to the bone added last, which is lower. Its setup pose becomes scale
    // (2, 1) and shear (0, 10).
    w.boneExtra("\"scaleX\": 2, \"shearY\": 10");
    // A timeline with a single key holds that value from its time on, so the time posed below
    // makes no difference to the result.
    w.animation("grow", "\"bones\": {\"lower\": {\"scale\": " + keys({{0.0f, "\"x\": 1.5, \"y\": 3"}}) +
                            ", \"shear\": " + keys({{0.0f, "\"x\": 5, \"y\": 5"}}) + "}}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr);
    spine::Skeleton skeleton(loaded.data.get());
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("grow"), false);
    poseAt(skeleton, state, 0.1f);
    const spine::Bone& lower = *skeleton.findBone("lower");
    // Scale keys multiply the setup value, 2 * 1.5 = 3 and 1 * 3 = 3; shear keys add to it, 0 + 5
    // = 5 and 10 + 5 = 15.
    EXPECT_FLOAT_EQ(lower.scaleX, 3.0f);
    EXPECT_FLOAT_EQ(lower.scaleY, 3.0f);
    EXPECT_FLOAT_EQ(lower.shearX, 5.0f);
    EXPECT_FLOAT_EQ(lower.shearY, 15.0f);
    // Root and upper are neither turned nor scaled, so lower's world values equal its local ones.
    // The x axis turns by rotation plus shearX, 0 + 5 degrees.
    EXPECT_NEAR(lower.getWorldScaleX(), 3.0f, 1e-4f);
    EXPECT_NEAR(lower.getWorldRotationX(), 5.0f, 1e-4f);
}

TEST_F(SkeletonPoseTest, CurvesShapeTheWayBetweenKeys)
{
    // The same two keys with three curves; the angle at a quarter and at
    // half of the way.
    const struct {
        // A JSON fragment spliced into the first key, because a key's curve shapes the span from
        // that key to the next.
        const char* curve;
        // A negative value means that no exact angle is compared, only that the turn is still
        // below 20 degrees where a linear one would be at 25.
        float atQuarter;
        float atHalf;
    } rows[] = {
        {"\"curve\": \"linear\"", 25.0f, 50.0f},
        {"\"curve\": \"stepped\"", 0.0f, 0.0f},
        // Ease in and out, symmetric about the middle: slow at first.
        {"\"curve\": [0.5, 0, 0.5, 1]", -1.0f, 50.0f},
        {"\"curve\": 0.5, \"c2\": 0, \"c3\": 0.5, \"c4\": 1", -1.0f, 50.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.curve);
        SkeletonJsonWriter w = armWriter();
        // The std::string lets the two C strings be joined with +. The last two rows spell the
        // same control points in two ways, as an array and as separate fields, and must give the
        // same angles.
        w.animation("turn", "\"bones\": {\"upper\": {\"rotate\": " +
                                keys({{0.0f, std::string("\"angle\": 0, ") + row.curve}, {1.0f, "\"angle\": 100"}}) +
                                "}}");
        test::LoadedSkeleton loaded = load(w.str());
        ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        spine::Skeleton skeleton(loaded.data.get());
        spine::AnimationStateData stateData(loaded.data.get());
        spine::AnimationState state(&stateData);
        state.setAnimation(0, loaded.data->findAnimation("turn"), false);
        poseAt(skeleton, state, 0.25f);
        const float quarter = skeleton.findBone("upper")->rotation;
        // For the ease rows, curve parameter 0.2 gives about 0.25 of the time and 0.104 of the
        // turn, so the angle is near 10 degrees, well under the limit.
        if (row.atQuarter >= 0)
            EXPECT_NEAR(quarter, row.atQuarter, 1e-3f);
        else
            EXPECT_LT(quarter, 20.0f);
        // Another quarter second on the same state, which brings it to 0.5 s; the 0.5 s step after
        // it reaches the last key at 1 s, where the stepped curve shows 100 as well.
        poseAt(skeleton, state, 0.25f);
        EXPECT_NEAR(skeleton.findBone("upper")->rotation, row.atHalf, 1e-2f);
        poseAt(skeleton, state, 0.5f);
        EXPECT_NEAR(skeleton.findBone("upper")->rotation, 100.0f, 1e-3f);
    }
}

TEST_F(SkeletonPoseTest, RotationTakesTheShortWayBetweenKeys)
{
    SkeletonJsonWriter w = armWriter();
    // The plain difference from 170 to -170 is -340 degrees; taken the short way it is +20, so
    // halfway the bone stands at 170 + 10 = 180. Blending the raw numbers would give 0.
    w.animation("wrap", "\"bones\": {\"upper\": {\"rotate\": " +
                            keys({{0.0f, "\"angle\": 170"}, {1.0f, "\"angle\": -170"}}) + "}}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr);
    spine::Skeleton skeleton(loaded.data.get());
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("wrap"), false);
    // The angle may be reported as 180 or -180, which are the same direction, so its absolute
    // value is compared.
    poseAt(skeleton, state, 0.5f);
    // Through 180, not through 0.
    EXPECT_NEAR(std::fabs(skeleton.findBone("upper")->getWorldRotationX()), 180.0f, 1e-3f);
}

TEST_F(SkeletonPoseTest, AttachmentKeysSwitchWhatTheSlotShows)
{
    SkeletonJsonWriter w = armWriter();
    // Attachment keys switch at their time and do not blend. A null name empties the slot.
    w.animation("flash",
                "\"slots\": {\"hand\": {\"attachment\": " +
                    keys({{0.0f, "\"name\": \"blue\""}, {0.5f, "\"name\": \"green\""}, {1.0f, "\"name\": null"}}) +
                    "}}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    // The slot is part of the skeleton and is changed in place, so this one reference shows the
    // result of each pose below.
    spine::Slot& hand = *skeleton.findSlot("hand");
    ASSERT_NE(hand.attachment, nullptr);
    EXPECT_EQ(hand.attachment->getName(), "green");

    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("flash"), false);
    const struct {
        // Time since the row before, not since the start: the rows stand at 0, 0.25, 0.5, 0.9, 1
        // and 2 s. The rows at 0.5 and 1 land on keys and expect the new value there; the last one
        // is past the end and keeps the final key.
        float step;
        const char* shown;
    } rows[] = {{0.0f, "blue"}, {0.25f, "blue"}, {0.25f, "green"}, {0.4f, "green"}, {0.1f, nullptr}, {1.0f, nullptr}};
    for (const auto& row : rows) {
        poseAt(skeleton, state, row.step);
        if (row.shown) {
            ASSERT_NE(hand.attachment, nullptr) << row.shown;
            EXPECT_EQ(hand.attachment->getName(), row.shown);
        } else {
            EXPECT_EQ(hand.attachment, nullptr);
        }
    }
    // The slot is empty at this point, so green can only come back from the setup pose.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(hand.attachment->getName(), "green");
}

TEST_F(SkeletonPoseTest, SkinsReplaceTheAttachmentsOfTheSameName)
{
    SkeletonJsonWriter w = armWriter();
    // The skin "night" shows the blue region where the default skin shows
    // the green one.
    w.region("night", "hand", "green", 8, 8, 0, 0, 0, "blue");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    // Reads the region's path, not its name: both skins call the attachment "green", and only the
    // path tells which image is behind it.
    auto regionName = [&]() {
        auto* region = static_cast<spine::RegionAttachment*>(skeleton.findSlot("hand")->attachment);
        return region ? region->path : std::string("none");
    };
    EXPECT_EQ(regionName(), "green");
    // The slot changes to the new skin's attachment at once, without a reset to the setup pose.
    EXPECT_TRUE(skeleton.setSkin("night"));
    EXPECT_EQ(regionName(), "blue");
    // An unknown skin is refused and the current one stays in place.
    EXPECT_FALSE(skeleton.setSkin("day"));
    EXPECT_EQ(skeleton.getSkin()->getName(), "night");
    EXPECT_TRUE(skeleton.setSkin(""));
    EXPECT_EQ(skeleton.getSkin(), nullptr);
    // With no skin set, the setup attachment is looked up in the default skin again, which brings
    // the green region back.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(regionName(), "green");
    EXPECT_TRUE(skeleton.setAttachment("hand", ""));
    EXPECT_EQ(regionName(), "none");
    // The skeleton has no slot "foot", so the call reports failure.
    EXPECT_FALSE(skeleton.setAttachment("foot", "red"));
}

TEST_F(SkeletonPoseTest, DrawOrderAndColourKeys)
{
    SkeletonJsonWriter w = armWriter();
    // Added last, so it is drawn on top in the setup order: body, hand, over.
    w.slot("over", "root", "blue");
    w.region("default", "over", "blue", 8, 8);
    // The offset -2 moves "over" from place 2 to place 0. The key at 1 s has no offsets and
    // restores the setup order. Colours are written as rrggbbaa, so body goes from red with alpha
    // 0 to blue with alpha 1.
    w.animation("shuffle",
                "\"drawOrder\": " + keys({{0.5f, "\"offsets\": [{\"slot\": \"over\", \"offset\": -2}]"}, {1.0f, ""}}) +
                    ", \"slots\": {\"body\": {\"color\": " +
                    keys({{0.0f, "\"color\": \"ff000000\""}, {1.0f, "\"color\": \"0000ffff\""}}) + "}}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("shuffle"), false);
    // Each name is followed by a space, the last one too, so the expected strings end in a space.
    auto order = [&]() {
        std::string names;
        for (spine::Slot* slot : skeleton.getDrawOrder())
            names += slot->data.name + " ";
        return names;
    };
    // The three steps reach 0.25, 0.75 and 1.25 s: before the first draw order key, between the
    // two, and after the last. A quarter of the way red has fallen to 0.75 while blue and alpha
    // have risen to 0.25.
    poseAt(skeleton, state, 0.25f);
    EXPECT_EQ(order(), "body hand over ");
    const spine::Color& colour = skeleton.findSlot("body")->color;
    EXPECT_NEAR(colour.r, 0.75f, 1e-5f);
    EXPECT_NEAR(colour.b, 0.25f, 1e-5f);
    EXPECT_NEAR(colour.a, 0.25f, 1e-5f);
    poseAt(skeleton, state, 0.5f);
    EXPECT_EQ(order(), "over body hand ");
    poseAt(skeleton, state, 0.5f);
    EXPECT_EQ(order(), "body hand over ");
    EXPECT_NEAR(skeleton.findSlot("body")->color.b, 1.0f, 1e-6f);
}

TEST_F(SkeletonPoseTest, RegionCornersFollowTheBoneAndRotatedRegionsTurnTheirTextureCoordinates)
{
    SkeletonJsonWriter w;
    w.bone("root", "", 100, 50, 90);
    w.slot("s", "root", "box").slot("t", "root", "tall");
    // A 20 x 10 box 5 units along the bone, and the rotated "tall" region.
    w.region("default", "s", "box", 20, 10, 5, 0, 0, "red");
    w.region("default", "t", "tall", 8, 16);
    // The last argument scales positions and sizes as the skeleton is loaded; the texture
    // coordinates checked below do not depend on it.
    test::LoadedSkeleton loaded = load(w.str(), standardAtlas(), 2.0f);
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    // No updateWorldTransform follows, so the corners below rely on a new skeleton already having
    // its world transforms.
    spine::Skeleton skeleton(loaded.data.get());
    auto* box = static_cast<spine::RegionAttachment*>(skeleton.findSlot("s")->attachment);
    float corners[8];
    box->computeWorldVertices(*skeleton.findSlot("s")->bone.skeleton.findBone("root"), corners);
    // Scale 2 doubles the bone position and the box; the bone turns it a
    // quarter: bottom-left of the box (-20 + 10, -10) lands at
    // (200 + 10, 100 - 10).
    const float expected[8] = {210, 90, 190, 90, 190, 130, 210, 130};
    // Corners run bottom-left, top-left, top-right, bottom-right. A quarter turn maps (x, y) to
    // (-y, x), so the top-right corner (30, 10) becomes (-10, 30) and lands at (190, 130).
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], expected[i], 1e-3f) << i;
    // Unrotated "red": (0,0)-(8,8) of 32: u 0..0.25, v 0..0.25.
    const float redUVs[8] = {0, 0.25f, 0, 0, 0.25f, 0, 0.25f, 0.25f};
    // The same corner order as above, with v growing downwards on the page: the bottom-left corner
    // has v 0.25 and the top-left has v 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(box->uvs[i], redUVs[i]) << i;
    // "tall" covers 16 x 8 of its page from (0, 8), stored a quarter turn
    // counter-clockwise: the image's bottom-left is the area's bottom-right.
    auto* tall = static_cast<spine::RegionAttachment*>(skeleton.findSlot("t")->attachment);
    // On the page of 32 the area spans u 0 to 0.5 and v 0.25 to 0.5. Going round from the
    // bottom-right corner, the image's top-left falls on the area's bottom-left, (0, 0.5).
    const float tallUVs[8] = {0.5f, 0.5f, 0, 0.5f, 0, 0.25f, 0.5f, 0.25f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(tall->uvs[i], tallUVs[i]) << i;
}

TEST_F(SkeletonPoseTest, WeightedMeshVerticesBlendTheirBones)
{
    SkeletonJsonWriter w;
    w.bone("root").bone("left", "root", -10, 0).bone("right", "root", 10, 0);
    w.slot("m", "root", "mesh");
    // Three vertices: one on each side bone, one half on each.
    w.attachment("default", "m", "mesh",
                 "\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [0, 0, 1, 0, 0.5, 1], \"triangles\": [0, 1, 2], "
                 "\"vertices\": [1, 1, 0, 5, 1,  1, 2, 0, 5, 1,  2, 1, 0, 0, 0.5, 2, 0, 0, 0.5], \"hull\": 3");
    // The key adds 10 to the setup x of the right bone, moving it from 10 to 20.
    w.animation("spread", "\"bones\": {\"right\": {\"translate\": " + keys({{0.0f, "\"x\": 10, \"y\": 0"}}) + "}}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    spine::Skeleton skeleton(loaded.data.get());
    auto* mesh = static_cast<spine::MeshAttachment*>(skeleton.findSlot("m")->attachment);
    // Two values for each of the three vertices. The weighted list in the JSON is longer because
    // each vertex gives its bone count and then bone index, x, y and weight for each bone.
    ASSERT_EQ(mesh->worldVerticesLength, 6);
    float out[6];
    mesh->computeWorldVertices(*skeleton.findSlot("m"), out);
    // The first two vertices are 5 above their own bone. The third takes half of each bone's
    // origin: 0.5 * -10 + 0.5 * 10 = 0.
    const float setup[6] = {-10, 5, 10, 5, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], setup[i], 1e-4f) << i;

    spine::AnimationStateData stateData(loaded.data.get());
    spine::AnimationState state(&stateData);
    state.setAnimation(0, loaded.data->findAnimation("spread"), false);
    // A step of 0 is enough, since the only key is at time 0.
    poseAt(skeleton, state, 0.0f);
    mesh->computeWorldVertices(*skeleton.findSlot("m"), out);
    // Only what hangs on the right bone moves: the second vertex by the full 10, and the third by
    // half of it, 0.5 * -10 + 0.5 * 20 = 5.
    const float moved[6] = {-10, 5, 20, 5, 5, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], moved[i], 1e-4f) << i;
    // Region texture coordinates: "red" spans u, v 0..0.25.
    EXPECT_FLOAT_EQ(mesh->uvs[2], 0.25f);
    // Index 5 is the v of the third vertex; its 1 in the JSON is relative to the region and
    // becomes 0.25 on the page.
    EXPECT_FLOAT_EQ(mesh->uvs[5], 0.25f);
}

} // namespace
} // namespace e2d
