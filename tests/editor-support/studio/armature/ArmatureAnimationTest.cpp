/*
 * Runs armatures built from small in-memory data sets and checks what their bones, events and log
 * lines show after a chosen number of frames. Several tests build the two-bone walker, start a
 * movement and call step to advance it by whole frames. Since play ends with an update of its own,
 * frame 0 can be read without a step. The listeners append strings to one shared list, which a
 * test clears between phases. The last tests leave playback aside and check what an unnamed
 * armature registers and how poses and matrices convert into each other.
 */
#include "editor-support/studio/armature/ArmatureRuntimeFixture.h"

#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "editor-support/studio/armature/Tween.h"

#include <string>
#include <vector>

namespace e2d::test {
namespace {

using ::studio::Armature;
using ::studio::Bone;
using ::studio::MovementEventType;

class ArmatureAnimationTest : public ArmatureRuntimeFixture {
protected:
    // "walker": a root that slides from (0, 0) to (100, 50) over frames 0 to
    // 10 turned a quarter turn, and an arm held at (10, 0) in the root's
    // space. "wave" loops the root through key frames 0, 5 and 10 that
    // carry the events a, b and c.
    Armature* walker()
    {
        auto* data = armatureData("walker");
        bone(data, "root");
        bone(data, "arm", "root");
        auto* animation = animationData("walker");
        auto* move = movement(animation, "move", 11, 10, false);
        // The quarter turn is stored as two opposite skews, minus in skewX and plus in skewY. Both
        // key frames hold the same pair, so only the position changes between them, by (10, 5) a
        // frame.
        track(move, "root", {{0, 0, 0, -kQuarterTurn, kQuarterTurn}, {10, 100, 50, -kQuarterTurn, kQuarterTurn}});
        // Equal key frames keep the arm still in the root's space, so any movement of its world
        // position comes from the root.
        track(move, "arm", {{0, 10, 0}, {10, 10, 0}});
        // The three key frames share one pose and differ only in their events, so a test of "wave"
        // looks at event order alone.
        auto* wave = movement(animation, "wave", 11, 10, true);
        track(wave, "root",
              {{0, 0, 0, 0, 0, 1, 1, 0, "a"}, {5, 0, 0, 0, 0, 1, 1, 0, "b"}, {10, 0, 0, 0, 0, 1, 1, 0, "c"}});
        Armature* armature = Armature::create("walker");
        EXPECT_NE(armature, nullptr);
        return armature;
    }

    // Every event in delivery order, as "frame <name>@<key frame>" and
    // "movement <kind> <id>".
    std::vector<std::string> events;

    // Has to be called before play, because play delivers the start event before it returns. Both
    // callbacks write into the fixture's list, so the order between frame events and movement
    // events can be compared too.
    void listen(Armature* armature)
    {
        armature->getAnimation()->setFrameEventCallFunc([this](Bone* b, const std::string& name, int keyFrame, int) {
            events.push_back("frame " + name + "@" + std::to_string(keyFrame) + " " + b->getName());
        });
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType kind, const std::string& id) {
                events.push_back("movement " + std::to_string(kind) + " " + id);
            });
    }
};

TEST_F(ArmatureAnimationTest, MovementPlaysTheBoneTransformsFrameByFrame)
{
    Armature* armature = walker();
    ASSERT_NE(armature, nullptr);
    Bone* root = armature->getBone("root");
    Bone* arm = armature->getBone("arm");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getParentBone(), root);
    EXPECT_EQ(armature->getRootBones().size(), 1u);

    armature->getAnimation()->play("move", 0, 0);
    // The arm sits 10 along the root's x axis, which the quarter turn points
    // up: it stays 10 above the root wherever the root goes.
    const struct {
        int frame;
        float rootX, rootY, armX, armY;
    } table[] = {
        {0, 0, 0, 0, 10},    {1, 10, 5, 10, 15},     {5, 50, 25, 50, 35},
        {9, 90, 45, 90, 55}, {10, 100, 50, 100, 60}, {14, 100, 50, 100, 60}, // complete: the last key frame holds
    };
    // The table gives absolute frames while step takes a count, so the last frame reached is kept:
    // going from row 1 to row 5 steps 4 frames.
    int at = 0;
    for (const auto& row : table) {
        step(armature, row.frame - at);
        at = row.frame;
        EXPECT_NEAR(tx(root), row.rootX, 1e-3f) << "frame " << row.frame;
        EXPECT_NEAR(ty(root), row.rootY, 1e-3f) << "frame " << row.frame;
        EXPECT_NEAR(tx(arm), row.armX, 1e-3f) << "frame " << row.frame;
        EXPECT_NEAR(ty(arm), row.armY, 1e-3f) << "frame " << row.frame;
    }
    // A movement that ends without looping clears the current id, although the bones keep their
    // last pose.
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
}

TEST_F(ArmatureAnimationTest, CombinedVersionAddsKeyFramesToTheRestPose)
{
    // The data version given here selects the combined rule: key frames are offsets from the
    // bone's rest pose instead of full poses.
    auto* data = armatureData("rest", 0.3f);
    auto* rest = bone(data, "b");
    rest->scaleX = 2.0f;
    rest->x = 5.0f;
    auto* move = movement(animationData("rest"), "m", 2, 0, true);
    // The position adds up to 5 + 3 = 8. A key frame scale of 1 means no change, which is why 1 is
    // taken off the sum.
    track(move, "b", {{0, 3, 0, 0, 0, 1, 1}});
    Armature* armature = Armature::create("rest");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("m");
    Bone* b = armature->getBone("b");
    EXPECT_FLOAT_EQ(b->getWorldInfo()->scaleX, 2.0f); // 2 + 1 - 1
    EXPECT_FLOAT_EQ(b->getWorldInfo()->x, 8.0f);
}

TEST_F(ArmatureAnimationTest, FrameAndMovementEventsReachTheListenersInOrder)
{
    Armature* armature = walker();
    ASSERT_NE(armature, nullptr);
    listen(armature);
    // The loop argument is 1 here and 0 for the movements that are meant to end.
    armature->getAnimation()->play("wave", 0, 1);
    // The start is delivered by the update that closes play.
    EXPECT_EQ(events, (std::vector<std::string>{"frame a@0 root", "movement 0 wave"}));
    events.clear();
    // Eleven frames run past key frame 10 into the next pass. The loop event (kind 2) therefore
    // comes after c, and the a of the new pass comes after the loop event.
    step(armature, 11);
    // Frame events of a step go before its movement events.
    EXPECT_EQ(events,
              (std::vector<std::string>{"frame b@5 root", "frame c@10 root", "movement 2 wave", "frame a@0 root"}));

    // A seek raises no frame events; a once-played movement completes.
    events.clear();
    // Frame 7 lies past key frame 5, yet b is not reported for the jump.
    armature->getAnimation()->gotoAndPlay(7);
    EXPECT_TRUE(events.empty());
    armature->getAnimation()->play("move", 0, 0);
    step(armature, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"movement 0 move", "movement 1 move"}));
}

TEST_F(ArmatureAnimationTest, PlaylistPlaysEachNameOnceThenStops)
{
    Armature* armature = walker();
    ASSERT_NE(armature, nullptr);
    listen(armature);
    // "wave" is declared as looping, but the false given here overrides that for the whole list,
    // so it ends with a complete event (kind 1) instead of a loop event.
    armature->getAnimation()->playWithNames({"move", "wave"}, 0, false);
    step(armature, 10);
    // The frame that completes "move" also starts the next name, so no extra step is needed
    // between the two.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "wave");
    step(armature, 10);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    std::vector<std::string> movementEvents;
    for (const auto& e : events)
        if (e.rfind("movement", 0) == 0)
            movementEvents.push_back(e);
    EXPECT_EQ(movementEvents,
              (std::vector<std::string>{"movement 0 move", "movement 1 move", "movement 0 wave", "movement 1 wave"}));
}

TEST_F(ArmatureAnimationTest, ClockDropsLongStepsAndFollowsTheSpeed)
{
    Armature* armature = walker();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("move", 0, 0);
    Bone* root = armature->getBone("root");
    // A single step of 1.5 seconds is ignored as a whole, not shortened: the root is still at x 0
    // afterwards.
    armature->update(1.5f);
    EXPECT_NEAR(tx(root), 0.0f, 1e-4f);
    armature->getAnimation()->setSpeedScale(2.0f);
    // Two frames at double speed advance the movement by 4 frames, and 4 * 10 gives x 40.
    step(armature, 2);
    EXPECT_NEAR(tx(root), 40.0f, 1e-3f);
}

TEST_F(ArmatureAnimationTest, BonesLeaveAndChangeParentWhilePlaying)
{
    Armature* armature = walker();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("move", 0, 0);
    Bone* root = armature->getBone("root");
    Bone* arm = armature->getBone("arm");

    // The arm goes to the top: it no longer follows the root.
    armature->changeBoneParent(arm, "");
    EXPECT_EQ(arm->getParentBone(), nullptr);
    EXPECT_TRUE(root->getChildBones().empty());

    // Removing a bone takes it out of both the name lookup and the armature's children, and the
    // next step must still run for the bones that remain.
    armature->removeBone(arm, false);
    EXPECT_EQ(armature->getBone("arm"), nullptr);
    EXPECT_FALSE(armature->getChildren().contains(arm));
    step(armature, 3);
    // The movement still has a track for the removed arm; the root goes on regardless and reaches
    // 3 * 10.
    EXPECT_NEAR(tx(root), 30.0f, 1e-3f);
}

TEST_F(ArmatureAnimationTest, BadDataIsRefusedWithALogLine)
{
    EXPECT_EQ(Armature::create("missing"), nullptr);
    EXPECT_TRUE(loggedLine("no armature data named 'missing'"));

    // A bone under an unknown parent, two bones that are each other's
    // parent, a key frame showing a display the bone lacks.
    auto* data = armatureData("broken");
    bone(data, "orphan", "nobody", {"red.png"});
    // The parent "b" is named before it is added, so the cycle only exists once both bones are in
    // the data.
    bone(data, "a", "b");
    bone(data, "b", "a");
    auto* escape = ::studio::ParticleDisplayData::create();
    // A path that climbs out of its directory is refused when the armature is built, and the log
    // names both the file and the bone.
    escape->displayName = "../outside/fire.plist";
    bone(data, "torch")->addDisplayData(escape);
    auto* animation = animationData("broken");
    track(movement(animation, "m", 11, 10, true), "orphan", {{0, 0, 0, 0, 0, 1, 1, 0}, {5, 0, 0, 0, 0, 1, 1, 4}});
    Armature* armature = Armature::create("broken");
    ASSERT_NE(armature, nullptr);
    EXPECT_TRUE(loggedLine("bone 'orphan' names unknown parent 'nobody'"));
    EXPECT_TRUE(loggedLine("is its own ancestor"));
    EXPECT_TRUE(loggedLine("particle file '../outside/fire.plist' of bone 'torch' is not a plain relative name"));
    // Bad links and displays do not cost a bone its place: orphan, a, b and torch are all present.
    EXPECT_EQ(armature->getBoneDic().size(), 4u);

    armature->getAnimation()->play("m");
    Bone* orphan = armature->getBone("orphan");
    EXPECT_NE(orphan->getDisplayRenderNode(), nullptr);
    // Key frame 5 asks for display 4 while the bone has only display 0. The bone then shows
    // nothing instead of keeping the red square.
    step(armature, 5);
    EXPECT_EQ(orphan->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(loggedLine("bone 'orphan' has no display 4"));

    // Emptied so that the following checks can only match lines logged by the calls below.
    logCapture->clear();
    armature->getAnimation()->playWithIndex(3);
    EXPECT_TRUE(loggedLine("movement index 3 is outside 0..0"));
    armature->getAnimation()->playWithIndexes({0, -1});
    EXPECT_TRUE(loggedLine("movement index -1 is outside 0..0"));
    // The movement has 11 frames, numbered 0 to 10, so 11 is the first frame out of range. The
    // refused seek leaves "m" as the current movement.
    armature->getAnimation()->gotoAndPlay(11);
    EXPECT_TRUE(loggedLine("frame 11 is outside movement 'm'"));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "m");
}

TEST_F(ArmatureAnimationTest, EmptyArmatureRegistersItsData)
{
    Armature* armature = Armature::create();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    EXPECT_TRUE(armature->getBoneDic().empty());
    // The manager must hold the very objects the armature uses, so the pointers are compared and
    // not the contents.
    auto* manager = ::studio::ArmatureDataManager::getInstance();
    EXPECT_EQ(manager->getArmatureData("new_armature"), armature->getArmatureData());
    EXPECT_EQ(manager->getAnimationData("new_armature"), armature->getAnimation()->getAnimationData());
}

TEST(PoseMathTest, PosesAndMatricesConvertBothWays)
{
    using ::studio::BaseData;
    using ::studio::PoseMath;
    // Scales are positive and angles stay within half a turn either way. A matrix cannot tell an
    // angle from one a full turn away, so larger angles could not come back unchanged.
    const struct {
        float x, y, skewX, skewY, scaleX, scaleY;
    } poses[] = {{0, 0, 0, 0, 2, 3}, {5, -7, 0.5f, 0.25f, 1.5f, 0.5f}, {1, 2, -1.4f, 3.1f, 1, 1}, {0, 0, -1, 1, 2, 2}};
    for (const auto& p : poses) {
        BaseData pose;
        pose.x = p.x;
        pose.y = p.y;
        pose.skewX = p.skewX;
        pose.skewY = p.skewY;
        pose.scaleX = p.scaleX;
        pose.scaleY = p.scaleY;
        Mat4 m;
        PoseMath::poseToMatrix(&pose, m);
        BaseData back;
        PoseMath::matrixToPose(m, &back);
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
        EXPECT_NEAR(back.skewX, p.skewX, 1e-4f);
        EXPECT_NEAR(back.skewY, p.skewY, 1e-4f);
        EXPECT_NEAR(back.scaleX, p.scaleX, 1e-4f);
        EXPECT_NEAR(back.scaleY, p.scaleY, 1e-4f);
    }
    BaseData scaled;
    scaled.scaleX = 2;
    scaled.scaleY = 3;
    // The affine overload is checked without rotation, where a and d are the plain scales and b
    // and c must be exactly zero.
    AffineTransform t;
    PoseMath::poseToMatrix(&scaled, t);
    EXPECT_EQ(t.a, 2.0f);
    EXPECT_EQ(t.d, 3.0f);
    EXPECT_EQ(t.b, 0.0f);
    EXPECT_EQ(t.c, 0.0f);

    // A parent that cannot be inverted counts as the identity.
    BaseData node;
    node.x = 4;
    // A scaleX of 0 flattens the parent's matrix, which then has no inverse; the node must keep
    // its x of 4.
    BaseData flat;
    flat.scaleX = 0;
    PoseMath::poseRelativeToParent(&node, &flat);
    EXPECT_FLOAT_EQ(node.x, 4.0f);
}

} // namespace
} // namespace e2d::test
