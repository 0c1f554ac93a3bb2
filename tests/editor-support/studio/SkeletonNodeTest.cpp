// Skeleton nodes: bone registration by name, skin groups, the skeleton-wide
// skin order, batched markers, bounds, and timelines driving the bones.
#include "editor-support/studio/BoneSceneFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/LayerColor.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2d {
namespace skeleton_node_test {

using ::studio::ComExtensionData;
using ::studio::timeline::ActionTimeline;
using ::studio::timeline::BoneNode;
using ::studio::timeline::PositionFrame;
using ::studio::timeline::RotationFrame;
using ::studio::timeline::SkeletonNode;
using ::studio::timeline::Timeline;
using ::studio::timeline::VisibleFrame;
using ::studio::timeline::ZOrderFrame;
using test::GLTestContext;

// A fixed step a hair longer than a frame: the timeline compares its
// double-precision clock with single-precision frame times, so exact
// sixtieths can leave a frame unreached for one step.
constexpr float kStep = 1.0001f / 60.0f;

using SkeletonNodeTest = test::BoneSceneFixture;

// Sorted, so that the comparisons do not depend on the order in which the map hands out its keys.
std::vector<std::string> mapNames(const SkeletonNode* skeleton)
{
    std::vector<std::string> names = skeleton->getAllSubBonesMap().keys();
    std::sort(names.begin(), names.end());
    return names;
}

// Left unsorted on purpose of the check: the sequence is what the tests compare, with the bone
// drawn first at the front and the topmost one at the end.
std::vector<std::string> drawOrderNames(const SkeletonNode* skeleton)
{
    std::vector<std::string> names;
    for (BoneNode* b : skeleton->getDrawOrder())
        names.push_back(b->getName());
    return names;
}

TEST_F(SkeletonNodeTest, MarkerIsACrossOfTwoDiamondsTransparentUntilColoured)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    // Vertices 0 to 3 form the upright diamond and 4 to 7 the flat one, both 20 long and 5 wide
    // around the origin. Each runs bottom, side, side, top, and the comparison by index fixes that
    // order too.
    const Vec2 expected[8] = {Vec2(0, -10),   Vec2(2.5f, 0), Vec2(-2.5f, 0), Vec2(0, 10),
                              Vec2(0, -2.5f), Vec2(-10, 0),  Vec2(10, 0),    Vec2(0, 2.5f)};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(skeleton->getSkeletonMarkerVertices()[i], expected[i]) << i;
        EXPECT_EQ(skeleton->getSkeletonMarkerColors()[i], Color4F(0, 0, 0, 0)) << i;
    }
    // A skeleton is its own root, so code that asks any bone for its root gets an answer here as
    // well.
    EXPECT_EQ(skeleton->getRootSkeletonNode(), skeleton);
    skeleton->setDebugDrawColor(Color4F(1, 0, 0, 1));
    // Checking the last vertex shows that the colour reached the end of the second diamond.
    EXPECT_EQ(skeleton->getSkeletonMarkerColors()[7], Color4F(1, 0, 0, 1));
}

TEST_F(SkeletonNodeTest, BonesRegisterByNameWhereverTheyAreAdded)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = bone("arm");
    BoneNode* hand = bone("hand");
    // The hand joins the arm before the arm has a skeleton, so registration has to walk down the
    // subtree when the arm is added.
    arm->addChild(hand);
    skeleton->addChild(arm); // a subtree registers as a whole
    BoneNode* finger = bone("finger");
    hand->addChild(finger); // and so does a bone added below a registered one
    EXPECT_EQ(mapNames(skeleton), (std::vector<std::string>{"arm", "finger", "hand"}));
    EXPECT_EQ(skeleton->getBoneNode("finger"), finger);
    EXPECT_EQ(finger->getRootSkeletonNode(), skeleton);
    EXPECT_EQ(skeleton->getBoneNode("nose"), nullptr);

    // A subtree whose names are taken leaves the registered bones in place.
    BoneNode* otherArm = bone("arm");
    BoneNode* otherTail = bone("tail");
    otherArm->addChild(otherTail);
    // The second arm becomes a child but gets no entry, because its name is taken. The tail below
    // it has a free name and is registered, so one clash does not stop the walk.
    skeleton->addChild(otherArm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(skeleton->getBoneNode("tail"), otherTail);

    // Removing the newcomer keeps the registered bone of its name.
    skeleton->removeChild(otherArm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(skeleton->getBoneNode("tail"), nullptr);
    EXPECT_EQ(otherArm->getRootSkeletonNode(), nullptr);

    // Renaming moves the entry, unless the new name is taken.
    hand->setName("paw");
    EXPECT_EQ(skeleton->getBoneNode("paw"), hand);
    EXPECT_EQ(skeleton->getBoneNode("hand"), nullptr);
    // The name is taken, so the map keeps the finger under its old key and the arm's entry is not
    // overwritten.
    finger->setName("arm");
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(skeleton->getBoneNode("finger"), finger);

    // Removing a subtree unregisters all of it.
    arm->removeFromParent();
    EXPECT_TRUE(skeleton->getAllSubBonesMap().empty());
    EXPECT_EQ(finger->getRootSkeletonNode(), nullptr);
}

TEST_F(SkeletonNodeTest, BonesOutlivingTheirSkeletonForgetIt)
{
    BoneNode* kept = bone("a");
    BoneNode* namesake = bone("a");
    // These references keep both bones alive when the pool is cleared below; the releases at the
    // end of the test balance them.
    kept->retain();
    namesake->retain();
    {
        SkeletonNode* skeleton = SkeletonNode::create();
        skeleton->addChild(kept);
        BoneNode* holder = bone("holder");
        // This bone shares its name with a registered one, so it has no entry in the map although
        // it knows its skeleton. Clearing the back pointers by walking the map alone would miss
        // it.
        holder->addChild(namesake);
        skeleton->addChild(holder);
        EXPECT_EQ(namesake->getRootSkeletonNode(), skeleton);
        // The skeleton has no other owner, so draining the pool destroys it, while the two
        // retained bones live on.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // A pointer left over from the skeleton would be followed by the two setters below, since
    // visibility and z order affect the skeleton's draw order.
    EXPECT_EQ(kept->getRootSkeletonNode(), nullptr);
    EXPECT_EQ(namesake->getRootSkeletonNode(), nullptr);
    kept->setVisible(false); // reaches no skeleton
    namesake->setLocalZOrder(3);
    kept->release();
    namesake->release();
}

TEST_F(SkeletonNodeTest, SkinGroupsSwitchSeveralBones)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* head = bone("head");
    BoneNode* body = bone("body");
    skeleton->addChild(head);
    skeleton->addChild(body);
    Node* helmet = Node::create();
    Node* hat = Node::create();
    Node* armour = Node::create();
    Node* robe = Node::create();
    helmet->setName("helmet");
    hat->setName("hat");
    armour->setName("armour");
    robe->setName("robe");
    // The flag says whether the skin starts out shown, so both bones begin with the first skin
    // visible and the second hidden.
    head->addSkin(helmet, true);
    head->addSkin(hat, false);
    body->addSkin(armour, true);
    body->addSkin(robe, false);

    // No bone is called "tail"; that pair is passed over and the others still take effect.
    skeleton->addSkinGroup("mage", {{"head", "hat"}, {"body", "robe"}, {"tail", "fur"}});
    skeleton->addSkinGroup("mage", {{"head", "helmet"}}); // the first map stays
    // Switching shows the named skin and hides the bone's other one. Had the second map replaced
    // the first, the helmet would be showing now and the robe would still be hidden.
    skeleton->changeSkins("mage");
    EXPECT_TRUE(hat->isVisible());
    EXPECT_FALSE(helmet->isVisible());
    EXPECT_TRUE(robe->isVisible());
    EXPECT_FALSE(armour->isVisible());

    // A group that was never added changes nothing.
    skeleton->changeSkins("unknown group");
    EXPECT_TRUE(hat->isVisible());
    // A map can also be applied directly without being stored as a group. The unknown bone comes
    // first, to show that it does not stop the head from changing.
    skeleton->changeSkins({{"nobody", "x"}, {"head", "helmet"}});
    EXPECT_TRUE(helmet->isVisible());
    EXPECT_FALSE(hat->isVisible());
}

TEST_F(SkeletonNodeTest, SkinsDrawInBoneOrderAcrossTheSkeleton)
{
    // upper holds lower in the tree; both skins cover the same square.
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* upper = bone("upper");
    BoneNode* lower = bone("lower");
    BoneNode* side = bone("side");
    skeleton->addChild(upper);
    upper->addChild(lower);
    skeleton->addChild(side);
    upper->addSkin(square(kRed, 0, 0, 40), true);
    lower->addSkin(square(kGreen, 0, 0, 40), true);
    side->addSkin(square(kBlue, 100, 0, 40), true);
    // The two overlapping skins now cover 50 to 90 on both axes and the side skin covers x 150 to
    // 190, so the sampled points (70, 70) and (170, 70) are the centres of the squares.
    skeleton->setPosition(50, 50);
    show(skeleton);
    // Same z: the order of arrival (upper joined first) puts lower on top.
    EXPECT_TRUE(pixelIs(70, 70, kGreen));
    EXPECT_TRUE(pixelIs(170, 70, kBlue));

    // The child bone drawn first once its z order is lower, whatever its
    // place in the tree.
    lower->setLocalZOrder(-1);
    runFrames(1);
    EXPECT_TRUE(pixelIs(70, 70, kRed));
    EXPECT_EQ(drawOrderNames(skeleton), (std::vector<std::string>{"lower", "upper", "side"}));

    // Hiding a bone takes it and the bones below it out of the order.
    upper->setVisible(false);
    runFrames(1);
    EXPECT_EQ(drawOrderNames(skeleton), (std::vector<std::string>{"side"}));
    EXPECT_TRUE(pixelIs(70, 70, kBlack));
    EXPECT_TRUE(pixelIs(170, 70, kBlue));
}

TEST_F(SkeletonNodeTest, BoneMarkersDrawInOneBatch)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* a = BoneNode::create(60);
    BoneNode* b = BoneNode::create(60);
    a->setName("a");
    b->setName("b");
    a->setDebugDrawColor(Color4F(0, 1, 0, 1));
    b->setDebugDrawColor(Color4F(0, 0, 1, 1));
    b->setPosition(0, 100);
    skeleton->addChild(a);
    skeleton->addChild(b);
    // Both bones are 60 long and start at x 40, one at y 60 and the other at y 160. The points
    // sampled at x 80 lie 40 along them.
    skeleton->setPosition(40, 60);
    skeleton->setDebugDrawEnabled(true);
    show(skeleton);

    // The bones' own debug drawing is off; the skeleton draws them anyway.
    EXPECT_EQ(skeleton->getBatchVertexCount(), 8);
    EXPECT_TRUE(pixelIs(80, 60, kGreen));
    EXPECT_TRUE(pixelIs(80, 160, kBlue));
    // The skeleton's own marker stays transparent until coloured.
    EXPECT_TRUE(pixelIs(40, 66, kBlack));
    skeleton->setDebugDrawColor(Color4F(1, 0, 0, 1));
    runFrames(1);
    EXPECT_TRUE(pixelIs(40, 66, kRed));

    b->setVisible(false);
    runFrames(1);
    EXPECT_EQ(skeleton->getBatchVertexCount(), 4);
    EXPECT_TRUE(pixelIs(80, 160, kBlack));
}

TEST_F(SkeletonNodeTest, BoundingBoxIsTheUnionOfTheBonesSkins)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* a = bone("a");
    BoneNode* b = bone("b");
    a->setPosition(10, 0);
    b->setPosition(0, 20);
    a->addChild(b);
    skeleton->addChild(a);
    a->addSkin(square(kRed, 0, 0, 10), true);
    b->addSkin(square(kRed, 0, 0, 5), true);
    skeleton->setPosition(100, 100);
    // a's skin at (10, 0)-(20, 10), b's at (10, 20)-(15, 25), in skeleton space.
    EXPECT_EQ(skeleton->getBoundingBox(), Rect(110, 100, 10, 25));
    // Without skins there is nothing to unite, and the result is an empty rectangle at the origin.
    EXPECT_EQ(SkeletonNode::create()->getBoundingBox(), Rect(0, 0, 0, 0));
}

TEST_F(SkeletonNodeTest, ATimelineDrivesTheBonesAtFixedSteps)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    // The second argument is the action tag. A timeline finds its bone by the same number, so 1
    // drives the arm and 2 the hand.
    BoneNode* arm = bone("arm", 1);
    BoneNode* hand = bone("hand", 2);
    skeleton->addChild(arm);
    arm->addChild(hand);
    // Starting at y -5 centres the square on the bone's axis, so it stays on the axis as the bone
    // turns.
    arm->addSkin(square(kRed, 0, -5, 10), true);
    hand->addSkin(square(kGreen, 0, -5, 10), true);
    skeleton->setPosition(100, 100);

    ActionTimeline* action = ActionTimeline::create();
    action->retain(); // stepped here only, not by the frames that draw it
    action->setDuration(30);
    Timeline* rotation = Timeline::create();
    rotation->setActionTag(1);
    // Negative degrees turn counter-clockwise, so the arm swings from pointing right to pointing
    // up, 3 degrees per frame.
    for (auto [index, degrees] : {std::pair<unsigned, float>{0, 0.0f}, {30, -90.0f}}) {
        RotationFrame* frame = RotationFrame::create();
        frame->setFrameIndex(index);
        frame->setRotation(degrees);
        rotation->addFrame(frame);
    }
    Timeline* position = Timeline::create();
    position->setActionTag(2);
    // The hand slides outward along the arm from 40 to 80 in the arm's space, so its world
    // position depends on both timelines at once.
    for (auto [index, x] : {std::pair<unsigned, float>{0, 40.0f}, {30, 80.0f}}) {
        PositionFrame* frame = PositionFrame::create();
        frame->setFrameIndex(index);
        frame->setPosition(Vec2(x, 0));
        position->addFrame(frame);
    }
    Timeline* order = Timeline::create();
    order->setActionTag(2);
    for (auto [index, z] : {std::pair<unsigned, int>{0, 0}, {15, -1}}) {
        ZOrderFrame* frame = ZOrderFrame::create();
        frame->setFrameIndex(index);
        frame->setZOrder(z);
        order->addFrame(frame);
    }
    Timeline* visibility = Timeline::create();
    visibility->setActionTag(2);
    // The hand keeps the earlier value until the next key is reached: it is still drawn at frame
    // 29 and gone at frame 30.
    for (auto [index, visible] : {std::pair<unsigned, bool>{0, true}, {30, false}}) {
        VisibleFrame* frame = VisibleFrame::create();
        frame->setFrameIndex(index);
        frame->setVisible(visible);
        visibility->addFrame(frame);
    }
    action->addTimeline(rotation);
    action->addTimeline(position);
    action->addTimeline(order);
    action->addTimeline(visibility);
    show(skeleton);
    action->startWithTarget(skeleton);
    // Played without looping, so the final step rests on the values of frame 30 and does not wrap
    // to the start.
    action->gotoFrameAndPlay(0, false);

    // Steps add up over the cases, which therefore stand at frames 0, 15, 29 and 30. At frame 15
    // the arm is at -45 degrees and the hand 60 along it, so both coordinates are 100 + 60 x
    // 0.7071, about 142.43. At frame 29 the angle is -87 and the distance 40 + 40 x 29 / 30, about
    // 78.67.
    struct Case {
        int steps;
        float armRotation;
        Vec2 handWorld; // the hand's origin
        std::vector<std::string> drawOrder;
    } cases[] = {
        {0, 0.0f, Vec2(140, 100), {"arm", "hand"}},
        {15, -45.0f, Vec2(100 + 60 * 0.70710678f, 100 + 60 * 0.70710678f), {"hand", "arm"}},
        {14, -87.0f, Vec2(100 + 78.666667f * 0.05233596f, 100 + 78.666667f * 0.99862953f), {"hand", "arm"}},
        {1, -90.0f, Vec2(100, 180), {"arm"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.steps; ++i)
            action->step(kStep);
        const Vec2 handWorld = hand->convertToWorldSpace(Vec2::ZERO);
        // The values belong to whole frames even though the clock runs slightly ahead. After 15
        // steps it stands at 15.0015 frames, which would give -45.0045 degrees and miss the
        // tolerance.
        EXPECT_NEAR(arm->getRotation(), c.armRotation, 1e-3f) << "after " << c.steps;
        EXPECT_NEAR(handWorld.x, c.handWorld.x, 1e-2f) << "after " << c.steps;
        EXPECT_NEAR(handWorld.y, c.handWorld.y, 1e-2f) << "after " << c.steps;
        // The draw order is read after a frame has been drawn with the new values. That frame does
        // not advance the timeline, so the step count stays exact.
        runFrames(1);
        EXPECT_EQ(drawOrderNames(skeleton), c.drawOrder) << "after " << c.steps;
    }
    action->release();
    // The last frame drew the arm pointing up and no hand.
    EXPECT_TRUE(pixelIs(100, 105, kRed));
    EXPECT_TRUE(pixelIs(100, 185, kBlack));
}

} // namespace skeleton_node_test
} // namespace e2d
