// Bone nodes: their skins, sub-bones, bounds and debug markers, and what
// they leave in the frame buffer.
#include "editor-support/studio/BoneSceneFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/LayerColor.h"
#include "base/Log.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace e2d {
namespace bone_node_test {

using ::studio::timeline::BoneNode;
using ::studio::timeline::SkeletonNode;
using test::GLTestContext;

using BoneNodeTest = test::BoneSceneFixture;

// Turns a bone list into names in the same order, so a failed comparison prints readable text
// instead of pointers.
std::vector<std::string> namesOf(const Vector<BoneNode*>& bones)
{
    std::vector<std::string> names;
    for (BoneNode* b : bones)
        names.push_back(b->getName());
    return names;
}

TEST_F(BoneNodeTest, MarkerCornersFollowLengthWidthAndAnchor)
{
    // Corners are listed as lower wing, root, upper wing, tip. The wings sit a tenth of the length
    // along and half the width out: length 50 and width 20 give x 5 and y ±10. The anchor point
    // times the size shifts the whole kite: (0.5 × 20, 0.5 × 10) = (10, 5) in the second case, so
    // its tip is at 100 + 10 = 110.
    struct Case {
        float length, width;
        Size size;
        Vec2 anchor;
        Vec2 corners[4];
    } cases[] = {
        {50, 20, Size(0, 0), Vec2(0, 0), {Vec2(5, -10), Vec2(0, 0), Vec2(5, 10), Vec2(50, 0)}},
        {100, 40, Size(20, 10), Vec2(0.5f, 0.5f), {Vec2(20, -15), Vec2(10, 5), Vec2(20, 25), Vec2(110, 5)}},
        // Lengths are whole points.
        {33.7f, 9.9f, Size(0, 0), Vec2(0, 0), {Vec2(3.3f, -4.5f), Vec2(0, 0), Vec2(3.3f, 4.5f), Vec2(33, 0)}},
    };
    for (const Case& c : cases) {
        BoneNode* b = BoneNode::create();
        b->setContentSize(c.size);
        b->setAnchorPoint(c.anchor);
        b->setDebugDrawLength(c.length);
        b->setDebugDrawWidth(c.width);
        // The cast to int cuts the fraction off towards zero, as the setter does: 33.7 becomes 33.
        EXPECT_EQ(b->getDebugDrawLength(), static_cast<float>(static_cast<int>(c.length)));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(b->getMarkerVertices()[i].x, c.corners[i].x, 1e-4f) << c.length << " corner " << i;
            EXPECT_NEAR(b->getMarkerVertices()[i].y, c.corners[i].y, 1e-4f) << c.length << " corner " << i;
        }
    }
    EXPECT_EQ(BoneNode::create(80)->getDebugDrawLength(), 80.0f);
    EXPECT_EQ(BoneNode::create()->getDebugDrawWidth(), 20.0f);

    BoneNode* coloured = BoneNode::create();
    // A new bone's marker is opaque white; setting a colour replaces it at each of the four
    // corners.
    EXPECT_EQ(coloured->getMarkerColors()[2], Color4F(1, 1, 1, 1));
    coloured->setDebugDrawColor(Color4F(0, 1, 0, 0.5f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(coloured->getMarkerColors()[i], Color4F(0, 1, 0, 0.5f));
}

TEST_F(BoneNodeTest, MarkerSizesPastTheIntRangeClampAndNoNumberIsRefused)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // INT_MAX, 2147483647, has no float of its own and rounds up to 2147483648, so this value lies
    // just outside the int range. INT_MIN is a power of two and converts exactly.
    constexpr float kHighest = static_cast<float>(INT_MAX); // 2^31
    constexpr float kLowest = static_cast<float>(INT_MIN);
    // Covers not-a-number, both infinities, finite values far out and one just past the range (3e9
    // against about 2.147e9). -7.9 lies inside the range and shows that a negative size is kept,
    // cut towards zero.
    struct Case {
        float value;
        float expected; // NaN: the size set before stays
    } cases[] = {
        {kNaN, kNaN},      {kInf, kHighest}, {-kInf, kLowest}, {1e30f, kHighest},
        {-1e30f, kLowest}, {3e9f, kHighest}, {-7.9f, -7.0f},
    };
    test::LogCapture logCapture;
    for (const Case& c : cases) {
        // Both setters go through the same values, and each time the size that was not set must
        // keep its value.
        for (bool length : {true, false}) {
            BoneNode* b = BoneNode::create();
            b->setName("arm");
            // The two sizes differ, so a setter that wrote to the wrong one would be noticed.
            b->setDebugDrawLength(30);
            b->setDebugDrawWidth(12);
            logCapture.clear();
            if (length)
                b->setDebugDrawLength(c.value);
            else
                b->setDebugDrawWidth(c.value);
            const char* what = length ? "length" : "width";
            const float got = length ? b->getDebugDrawLength() : b->getDebugDrawWidth();
            const float other = length ? b->getDebugDrawWidth() : b->getDebugDrawLength();
            // NaN compares unequal to everything, itself included, so the refused case has to be
            // picked out with isnan.
            if (std::isnan(c.expected)) {
                EXPECT_EQ(got, length ? 30.0f : 12.0f) << what << " " << c.value;
                // Exactly one line is expected, naming the setter, the bone and both sizes that
                // stay in force.
                EXPECT_EQ(logCapture.lines(),
                          std::vector<std::string>{std::string("BoneNode::setDebugDraw") +
                                                   (length ? "Length" : "Width") +
                                                   ": nan refused: no size; the marker of bone \"arm\" keeps 30 x 12"})
                    << what;
            } else {
                EXPECT_EQ(got, c.expected) << what << " " << c.value;
                // Clamping, unlike refusal, is silent.
                EXPECT_TRUE(logCapture.empty()) << what << " " << c.value;
            }
            EXPECT_EQ(other, length ? 12.0f : 30.0f) << what << " " << c.value;
            // The tip of the kite is at the length, its wings half the width out.
            EXPECT_EQ(b->getMarkerVertices()[3].x, b->getDebugDrawLength()) << what << " " << c.value;
            EXPECT_EQ(b->getMarkerVertices()[2].y, b->getDebugDrawWidth() * 0.5f) << what << " " << c.value;
        }
    }
}

TEST_F(BoneNodeTest, SkinsShowHideAndTakeTheBlendFunction)
{
    BoneNode* b = BoneNode::create();
    LayerColor* s1 = square(kRed, 0, 0, 10, "first");
    LayerColor* s2 = square(kGreen, 0, 0, 10, "second");
    Node* plain = Node::create();
    // Shares its name with s2, so that showing by name has two skins to find.
    plain->setName("second");

    // The second argument says whether the new skin is visible, the third whether the others are
    // hidden. Adding s2 with both true therefore hides s1.
    b->addSkin(s1, true);
    b->addSkin(s2, true, true);
    EXPECT_FALSE(s1->isVisible());
    EXPECT_TRUE(s2->isVisible());
    EXPECT_EQ(s2->getParent(), b);
    // With false the other skins are left alone, so both are visible now.
    b->displaySkin(s1, false);
    EXPECT_TRUE(s1->isVisible());
    EXPECT_TRUE(s2->isVisible());

    // A plain child is a skin too; a name shows every skin of that name.
    b->addChild(plain);
    // Hidden beforehand, so that the call by name has to be what makes it visible again.
    plain->setVisible(false);
    b->displaySkin("second", true);
    EXPECT_FALSE(s1->isVisible());
    EXPECT_TRUE(s2->isVisible());
    EXPECT_TRUE(plain->isVisible());
    ASSERT_EQ(b->getSkins().size(), 3u);
    ASSERT_EQ(b->getVisibleSkins().size(), 2u);
    // Visible skins are listed in the order they were added: s2 before the plain node.
    EXPECT_EQ(b->getVisibleSkins().at(0), s2);

    // Skins take the bone's blend function when added and when it changes.
    EXPECT_EQ(s1->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // s2 had been added long before, so this shows that a change reaches skins already attached.
    b->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(s2->getBlendFunc(), BlendFunc::ADDITIVE);

    // Removal takes a child out of the skins; a child bone is not a skin.
    b->removeChild(s1);
    BoneNode* child = BoneNode::create();
    b->addChild(child);
    // Only s2 and the plain node are left: s1 has been removed, and the child bone is listed among
    // the child bones instead.
    EXPECT_EQ(b->getSkins().size(), 2u);
    ASSERT_EQ(b->getChildBones().size(), 1u);
    // Has to empty both lists, or they would still name nodes that are no longer children.
    b->removeAllChildren();
    EXPECT_TRUE(b->getSkins().empty());
    EXPECT_TRUE(b->getChildBones().empty());
}

TEST_F(BoneNodeTest, ABonesCascadeGivesItsOwnValuesToItsSkinsAlone)
{
    // A green bone at opacity 50 that cascades, on its own or under a red
    // cascading parent, takes a new child by each form of addChild: the
    // bone's values are its own, not the parent's, and only its skins take
    // them, a skin from the attach itself (the child is registered before
    // Node's adding cascades).
    const Color3B green(0, 255, 0);
    struct Case {
        const char* name;
        // A new child to add, and the node whose values the attach shows.
        Node* (*makeChild)(Node** watched);
        Color3B colour;
        std::uint8_t opacity;
    };
    const Case cases[] = {
        {"a plain child is a skin: it takes the bone's values",
         [](Node** watched) {
             Node* plain = Node::create();
             *watched = plain;
             return plain;
         },
         green, 50},
        {"a child bone is left alone, and so are its skins",
         [](Node** watched) -> Node* {
             // The child bone cascades as well, so a value that wrongly reached it would be passed
             // on and show up in its skin.
             BoneNode* childBone = BoneNode::create();
             childBone->setCascadeColorEnabled(true);
             childBone->setCascadeOpacityEnabled(true);
             Node* childBonesSkin = Node::create();
             childBone->addChild(childBonesSkin);
             // Values that occur nowhere else in the test, written after the skin was attached. If
             // they are still there at the end, nothing has cascaded into the child bone.
             childBonesSkin->updateDisplayedColor(Color3B(10, 20, 30));
             childBonesSkin->updateDisplayedOpacity(7);
             *watched = childBonesSkin;
             return childBone;
         },
         Color3B(10, 20, 30), 7},
    };
    // Each overload is tried by itself, because a child must be registered and given its values
    // whichever one is called.
    struct Form {
        const char* name;
        void (*add)(BoneNode* bone, Node* child);
    };
    const Form forms[] = {
        {"addChild (child)", [](BoneNode* bone, Node* child) { bone->addChild(child); }},
        {"addChild (child, z)", [](BoneNode* bone, Node* child) { bone->addChild(child, 3); }},
        {"addChild (child, z, tag)", [](BoneNode* bone, Node* child) { bone->addChild(child, 3, 7); }},
        {"addChild (child, z, name)", [](BoneNode* bone, Node* child) { bone->addChild(child, 3, "named"); }},
    };
    for (const Case& c : cases) {
        for (const Form& form : forms) {
            for (bool underRed : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", " + form.name +
                             (underRed ? ", under the red parent" : ", on its own"));
                BoneNode* b = BoneNode::create();
                b->setColor(green);
                b->setOpacity(50);
                b->setCascadeColorEnabled(true);
                b->setCascadeOpacityEnabled(true);
                Node* firstSkin = Node::create();
                b->addChild(firstSkin);
                // The parent's colour and opacity are set after the bone is attached, so a cascade
                // runs down through it while its first skin is already in place. Mixed with red,
                // green would turn black, and opacity 50 would fall to 50 × 100 / 255, about 19.
                if (underRed) {
                    Node* root = Node::create();
                    root->setCascadeColorEnabled(true);
                    root->setCascadeOpacityEnabled(true);
                    root->addChild(b);
                    root->setColor(Color3B(255, 0, 0));
                    root->setOpacity(100);
                }
                Node* watched = nullptr;
                form.add(b, c.makeChild(&watched));
                // For the plain child this is the added node itself, for the child bone the skin
                // below it.
                EXPECT_EQ(watched->getDisplayedColor(), c.colour);
                EXPECT_EQ(watched->getDisplayedOpacity(), c.opacity);
                // The skin that was there before must come through the parent's cascade and the
                // new attach with the bone's own values.
                EXPECT_EQ(firstSkin->getDisplayedColor(), green);
                EXPECT_EQ(firstSkin->getDisplayedOpacity(), 50);
            }
        }
    }
}

TEST_F(BoneNodeTest, AChildTheNodeRefusesIsNotRegistered)
{
    // The lists of skins and child bones must match the real children. A refused child that was
    // registered anyway would be treated as a skin by a bone that is not its parent.
    BoneNode* owner = BoneNode::create();
    BoneNode* other = BoneNode::create();
    Node* skin = Node::create();
    owner->addChild(skin);
    other->addChild(skin); // already has a parent: refused
    EXPECT_TRUE(other->getSkins().empty());
    // The refused attempt does not take the skin away from the bone that has it.
    EXPECT_EQ(owner->getSkins().size(), 1u);
    other->addChild(other); // itself: refused
    EXPECT_TRUE(other->getChildBones().empty());
}

TEST_F(BoneNodeTest, SubBonesDepthFirstLaterSiblingsFirst)
{
    BoneNode* root = bone("root");
    BoneNode* a = bone("A");
    BoneNode* b = bone("B");
    a->addChild(bone("A1"));
    a->addChild(bone("A2"));
    root->addChild(a);
    root->addChild(b);
    // A bone comes before its own sub-bones, and among siblings the last one added comes first: B,
    // then A, then A2 before A1.
    EXPECT_EQ(namesOf(root->getAllSubBones()), (std::vector<std::string>{"B", "A", "A2", "A1"}));

    Node* skinA = Node::create();
    Node* skinB1 = Node::create();
    Node* skinB2 = Node::create();
    a->addSkin(skinA, true);
    b->addSkin(skinB1, true);
    // Hidden, but still counted: the list does not depend on visibility.
    b->addSkin(skinB2, false);
    root->addSkin(Node::create(), true); // the bone's own skins are not counted
    const Vector<Node*> skins = root->getAllSubSkins();
    ASSERT_EQ(skins.size(), 3u);
    // Bones are visited in the order checked above, B before A, while the skins of one bone keep
    // the order they were added in.
    EXPECT_EQ(skins.at(0), skinB1);
    EXPECT_EQ(skins.at(1), skinB2);
    EXPECT_EQ(skins.at(2), skinA);

    // Sorting follows the local z order, then the order of arrival.
    b->setLocalZOrder(-1);
    // After sorting, B at z -1 stands ahead of A at 0, although it was added later.
    root->sortAllChildren();
    EXPECT_EQ(root->getChildBones().at(0), b);
}

TEST_F(BoneNodeTest, VisibleSkinsRectAndBoundingBox)
{
    BoneNode* b = BoneNode::create();
    b->addSkin(square(kRed, 0, 0, 10), true);
    b->addSkin(square(kGreen, 5, 5, 10), true);
    // If hidden skins counted, this one would pull the rectangle's corner out to -50, -50.
    LayerColor* hidden = square(kRed, -50, -50, 10);
    b->addSkin(hidden, false);
    // The union of the squares from 0 to 10 and from 5 to 15.
    EXPECT_EQ(b->getVisibleSkinsRect(), Rect(0, 0, 15, 15));

    b->setPosition(100, 50);
    // The same rectangle moved by the bone's position.
    EXPECT_EQ(b->getBoundingBox(), Rect(100, 50, 15, 15));

    // Without a visible skin the result is an empty rectangle at the origin.
    EXPECT_EQ(BoneNode::create()->getVisibleSkinsRect(), Rect(0, 0, 0, 0));
}

TEST_F(BoneNodeTest, DrawsItsSkinsAndItsMarker)
{
    // Seen from the bone at 100, 100, the marker has its wings at 110, 80 and 110, 120 and its tip
    // at 200, 100. The skin covers 40 to 60 on both axes.
    BoneNode* b = BoneNode::create(100);
    b->setDebugDrawWidth(40);
    b->setPosition(100, 100);
    b->addSkin(square(kRed, -60, -60, 20), true);
    b->setDebugDrawEnabled(true);
    show(b);

    EXPECT_TRUE(pixelIs(50, 50, kRed)) << "the skin";
    EXPECT_TRUE(pixelIs(150, 100, kWhite)) << "the marker's shaft";
    EXPECT_TRUE(pixelIs(111, 118, kWhite)) << "near the widest point";
    // At x 150 the kite's edge has come down from 120 to about 111, so y 120 is outside, while 118
    // at x 111 is still inside.
    EXPECT_TRUE(pixelIs(150, 120, kBlack)) << "beside the marker";
    EXPECT_TRUE(pixelIs(205, 100, kBlack)) << "beyond the tip";

    // Colour, rotation and switching the marker off.
    b->setDebugDrawColor(Color4F(0, 1, 0, 1));
    b->setRotation(-90); // clockwise in the engine: the marker points up
    runFrames(1);
    // The tip now lies at 100, 200, so this point is on the shaft, and the old shaft point below
    // must be empty again.
    EXPECT_TRUE(pixelIs(100, 150, kGreen));
    EXPECT_TRUE(pixelIs(150, 100, kBlack));
    b->setDebugDrawEnabled(false);
    runFrames(1);
    EXPECT_TRUE(pixelIs(100, 150, kBlack));
}

TEST_F(BoneNodeTest, ABoneOfASkeletonLeavesItsMarkerToTheSkeleton)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* b = BoneNode::create(100);
    // Switched on for the bone itself, so a marker it drew on its own would be seen.
    b->setDebugDrawEnabled(true);
    skeleton->addChild(b);
    // Places the marker's line from x 50 to 150 at y 128, so the pixel tested at 100, 128 would be
    // white if the bone drew it.
    skeleton->setPosition(50, 128);
    show(skeleton);
    // The bone knows its skeleton as soon as it is attached.
    EXPECT_EQ(b->getRootSkeletonNode(), skeleton);
    EXPECT_TRUE(pixelIs(100, 128, kBlack)) << "the skeleton's own debug drawing is off";
}

} // namespace bone_node_test
} // namespace e2d
