/*
 * Checks the matrices a node builds from its position, rotation, scale, skew and anchor, and the
 * conversions based on them. Most checks send a point through a transform and compare it with a
 * value worked out by hand, or send it there and back. Others look at when the matrix is rebuilt:
 * setters mark it changed only for a real change, and a matrix set from outside lasts until a
 * property changes. The tests read the matrix through getters that bring it up to date, so a visit
 * is needed only to clear the changed mark or to resolve a normalized position.
 */
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace e2d::test {
namespace {

// Fits a single local transform with small numbers. Round trips through several levels use 1e-2
// instead, because rounding grows with the depth and with points as far out as (400, -300).
constexpr float kTolerance = 1e-4f;

// Maps a point from the node's space to its parent's. The fourth component is 1 so that the
// translation applies; with 0 the point would be treated as a direction.
Vec2 mapLocal(Node* node, const Vec2& p)
{
    Vec3 out;
    node->getNodeToParentTransform().transformVector(p.x, p.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

class NodeTransformTest : public NodeServicesTest {};

TEST_F(NodeTransformTest, LocalTransformExamples)
{
    // The factor turns degrees into radians.
    const float c30 = std::cos(30.0f * 0.017453292f);
    const float s30 = std::sin(30.0f * 0.017453292f);
    struct Case {
        const char* label;
        std::function<void(Node*)> setUp;
        Vec2 point;
        Vec2 expected;
    };
    const Case cases[] = {
        {"anchor offset",
         [](Node* n) {
             // The anchor lies at (50, 25) in the content and lands on the position, so the node's
             // origin ends at (10 - 50, 20 - 25) = (-40, -5).
             n->setContentSize(Size(100, 50));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(10, 20);
         },
         Vec2(0, 0), Vec2(-40, -5)},
        {"anchor ignored for position",
         [](Node* n) {
             n->setContentSize(Size(100, 50));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(10, 20);
             // With the anchor ignored for placement, the origin itself lands on the position,
             // although the anchor point is still set.
             n->setIgnoreAnchorPointForPosition(true);
         },
         Vec2(0, 0), Vec2(10, 20)},
        {"rotation is clockwise in y-up space", [](Node* n) { n->setRotation(30); }, Vec2(1, 0), Vec2(c30, -s30)},
        {"rotation skew x mixes the axes without a quaternion z", [](Node* n) { n->setRotationSkewX(30); }, Vec2(0, 1),
         Vec2(s30, c30)},
        {"rotation skew x keeps the x axis", [](Node* n) { n->setRotationSkewX(30); }, Vec2(1, 0), Vec2(1, 0)},
        {"scale", [](Node* n) { n->setScale(2, 3); }, Vec2(1, 1), Vec2(2, 3)},
        {"skew x", [](Node* n) { n->setSkewX(45); }, Vec2(0, 1), Vec2(1, 1)},
        {"skew y", [](Node* n) { n->setSkewY(45); }, Vec2(1, 0), Vec2(1, 1)},
        {"scale then anchor on the right",
         [](Node* n) {
             // The mapped point (10, 0) is the anchor itself, so it must land on the position
             // whatever the scale is: 10 * 2 - 20 + 5 = 5.
             n->setContentSize(Size(10, 10));
             n->setAnchorPoint(Vec2(1, 0));
             n->setScale(2);
             n->setPosition(5, 5);
         },
         Vec2(10, 0), Vec2(5, 5)},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        c.setUp(node);
        Vec2 mapped = mapLocal(node, c.point);
        EXPECT_NEAR(mapped.x, c.expected.x, kTolerance) << c.label;
        EXPECT_NEAR(mapped.y, c.expected.y, kTolerance) << c.label;
    }
    // Turning only one of the two axes is no pure rotation, so the quaternion has to stay the
    // identity and the matrix alone carries the skew.
    Node* skewed = Node::create();
    skewed->setRotationSkewX(30);
    EXPECT_TRUE(skewed->getRotationQuat().isIdentity());
}

TEST_F(NodeTransformTest, NodeAndWorldConversionsRoundTripThroughThreeLevels)
{
    // The levels mix rotation, uneven scale, skew and anchors, so an inverse or a multiplication
    // order that is wrong for one of them does not cancel out.
    Node* root = Node::create();
    root->setPosition(100, 50);
    root->setRotation(15);
    root->setScale(1.5f);
    Node* middle = Node::create();
    middle->setContentSize(Size(40, 20));
    middle->setAnchorPoint(Vec2(0.25f, 0.75f));
    middle->setPosition(-30, 12);
    middle->setSkewX(10);
    middle->setRotationSkewY(-20);
    Node* leaf = Node::create();
    leaf->setContentSize(Size(8, 8));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setPosition(4, -6);
    leaf->setScale(0.5f, 2.0f);
    leaf->setRotation(-75);
    root->addChild(middle);
    middle->addChild(leaf);

    const Vec2 points[] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(-13.5f, 27.25f), Vec2(400, -300)};
    for (const Vec2& p : points) {
        for (Node* node : {root, middle, leaf}) {
            Vec2 world = node->convertToWorldSpace(p);
            Vec2 back = node->convertToNodeSpace(world);
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
            // The AR variants measure from the anchor point and not from the lower left corner of
            // the content, so they need a round trip of their own.
            Vec2 worldAR = node->convertToWorldSpaceAR(p);
            Vec2 backAR = node->convertToNodeSpaceAR(worldAR);
            EXPECT_NEAR(backAR.x, p.x, 1e-2f);
            EXPECT_NEAR(backAR.y, p.y, 1e-2f);
            // The affine chain agrees with the matrix chain in 2D.
            Vec2 viaAffine = pointApplyAffineTransform(p, node->getNodeToWorldAffineTransform());
            EXPECT_NEAR(viaAffine.x, world.x, 1e-2f);
            EXPECT_NEAR(viaAffine.y, world.y, 1e-2f);
            Vec2 backAffine = pointApplyAffineTransform(world, node->getWorldToNodeAffineTransform());
            EXPECT_NEAR(backAffine.x, p.x, 1e-2f);
            EXPECT_NEAR(backAffine.y, p.y, 1e-2f);
        }
    }
    // The world transform is the chain of local ones; up to an ancestor it
    // stops before that ancestor.
    Mat4 chain =
        root->getNodeToParentTransform() * middle->getNodeToParentTransform() * leaf->getNodeToParentTransform();
    Mat4 world = leaf->getNodeToWorldTransform();
    // Middle is the leaf's direct parent, so the chain up to it is just the leaf's local matrix.
    Mat4 toMiddle = leaf->getNodeToParentTransform(middle);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(world.m[i], chain.m[i], kTolerance);
        EXPECT_NEAR(toMiddle.m[i], leaf->getNodeToParentTransform().m[i], kTolerance);
    }
    Mat4 inverse = leaf->getParentToNodeTransform() * leaf->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(inverse.m[i], Mat4::IDENTITY.m[i], kTolerance);
    }
}

TEST_F(NodeTransformTest, QuaternionAndAnglesStayInStep)
{
    Node* node = Node::create();
    // All three angles are well below 90 degrees, so the quaternion leads back to these same
    // angles and not to another set that describes the same rotation.
    node->setRotation3D(Vec3(20, -35, 50));
    Quaternion q = node->getRotationQuat();
    Node* other = Node::create();
    other->setRotationQuat(q);
    Vec3 angles = other->getRotation3D();
    EXPECT_NEAR(angles.x, 20, 1e-3f);
    EXPECT_NEAR(angles.y, -35, 1e-3f);
    EXPECT_NEAR(angles.z, 50, 1e-3f);
    // A quaternion holds one turn about z, so setting it must leave both z skew angles equal.
    EXPECT_EQ(other->getRotationSkewY(), other->getRotationSkewX());
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(node->getNodeToParentTransform().m[i], other->getNodeToParentTransform().m[i], 1e-4f);
    }
}

TEST_F(NodeTransformTest, SettersCompareBeforeTheyDirty)
{
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The visit clears the changed mark, which gives the setters below a clean state to start
    // from. A plain node draws nothing, so no renderer is needed.
    node->visit(nullptr, Mat4::IDENTITY, 0);
    ASSERT_FALSE(node->isTransformChanged());
    // 0.5f + 5e-8f rounds to the next float above 0.5, about 6e-8 away, so the anchor must be
    // compared with a tolerance and not bit by bit. At 10 the floats lie much further apart and
    // the height rounds back to 10 itself.
    node->setAnchorPoint(Vec2(0.5f + 5e-8f, 0.5f));
    node->setContentSize(Size(10.0f, 10.0f + 5e-8f));
    node->setPosition(0, 0);
    node->setScale(1);
    node->setRotation(0);
    EXPECT_FALSE(node->isTransformChanged());

    node->setScaleX(2);
    // Comparing scaleX alone would end the call here with y and z still at 1.
    node->setScale(2); // scaleX already 2: y and z still change
    EXPECT_EQ(node->getScaleY(), 2.0f);
    EXPECT_EQ(node->getScaleZ(), 2.0f);

    // Half of the 200 x 100 parent gives (100, 50), but only once a parent has been visited.
    // Setting z in between must not end the normalized mode.
    node->setPositionNormalized(Vec2(0.5f, 0.5f));
    node->setPositionZ(3);
    EXPECT_EQ(node->getPosition3D().z, 3.0f);
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->addChild(node);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50)); // resolved at the visit
    node->setPosition(1, 1);
    // Were the normalized mode still on, the next visit would move the node to (200, 200).
    parent->setContentSize(Size(400, 400));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(node->getPosition(), Vec2(1, 1)); // setPosition ended the normalized mode
}

TEST_F(NodeTransformTest, AdditionalTransformComposesAndRestores)
{
    Node* node = Node::create();
    node->setPosition(10, 0);
    Mat4 extra;
    Mat4::createScale(2, 2, 1, &extra);
    // Brings the local matrix up to date first, so the extra transform is composed with a matrix
    // that is already built and not with one about to be rebuilt.
    node->getNodeToParentTransform();
    node->setAdditionalTransform(&extra);
    // The extra transform applies before the node's own: (1, 1) is scaled to (2, 2) and then moved
    // by 10 to (12, 2). The other order would give (22, 2).
    EXPECT_EQ(mapLocal(node, Vec2(1, 1)), Vec2(12, 2));
    // Null must bring back the matrix from before the composition, though no property has changed
    // to cause a rebuild.
    node->setAdditionalTransform(nullptr);
    EXPECT_EQ(mapLocal(node, Vec2(1, 1)), Vec2(11, 1));

    AffineTransform shift = AffineTransformMake(1, 0, 0, 1, 0, 5);
    node->setAdditionalTransform(shift);
    node->setPosition(20, 0); // rebuilt from the properties, then composed
    EXPECT_EQ(mapLocal(node, Vec2(0, 0)), Vec2(20, 5));

    // setNodeToParentTransform replaces the local transform until a property changes.
    node->setAdditionalTransform(nullptr);
    Mat4 fixed;
    Mat4::createTranslation(-7, -7, 0, &fixed);
    node->setNodeToParentTransform(fixed);
    EXPECT_EQ(mapLocal(node, Vec2(0, 0)), Vec2(-7, -7));
    // A change of x alone rebuilds the whole matrix from the properties, so y comes back as the
    // stored 0 and not as the -7 of the fixed matrix.
    node->setPositionX(1);
    EXPECT_EQ(mapLocal(node, Vec2(0, 0)), Vec2(1, 0));
}

TEST_F(NodeTransformTest, BoundingBoxIsTheMappedContentRectangle)
{
    Node* node = Node::create();
    node->setContentSize(Size(10, 20));
    node->setPosition(5, 5);
    node->setRotation(90);
    // A clockwise quarter turn sends (x, y) to (y, -x), so the corner (10, 20) goes to (20, -10).
    // Moved by (5, 5), the corners span x 5..25 and y -5..5: the width and height change places
    // and the box reaches below the node's position.
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 5, kTolerance);
    EXPECT_NEAR(box.origin.y, -5, kTolerance);
    EXPECT_NEAR(box.size.width, 20, kTolerance);
    EXPECT_NEAR(box.size.height, 10, kTolerance);
}

} // namespace
} // namespace e2d::test
