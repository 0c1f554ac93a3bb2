// Parallax children: where each lands for a ratio, an offset and the
// positions of the node and its ancestors.

#include "2d/core/NodeTestSupport.h"

#include "2d/layers/ParallaxNode.h"
#include "2d/layers/PointObject.h"

namespace e2d::test {
namespace {

class ParallaxNodeTest : public NodeServicesTest {
protected:
    static void visit(Node* root) { root->visit(nullptr, Mat4::IDENTITY, Node::VISIT_TRANSFORM_DIRTY); }
};

TEST_F(ParallaxNodeTest, ChildrenLandAtTheirShareOfTheMovement)
{
    struct Case {
        Vec2 ratio;
        Vec2 offset;
        Vec2 nodePosition;
        Vec2 parentPosition;
        Vec2 expected; // the child's position in the parallax node
    };
    const Case cases[] = {
        {Vec2(1, 1), Vec2(0, 0), Vec2(30, 40), Vec2(0, 0), Vec2(0, 0)},     // moves with the node
        {Vec2(0, 0), Vec2(0, 0), Vec2(30, 40), Vec2(0, 0), Vec2(-30, -40)}, // fixed on the screen
        {Vec2(0.5f, 0.5f), Vec2(10, 0), Vec2(30, 40), Vec2(10, 20), Vec2(-10, -30)},
        {Vec2(2, 0.5f), Vec2(5, 5), Vec2(0, 0), Vec2(0, 0), Vec2(5, 5)},
        {Vec2(2, 0.5f), Vec2(5, 5), Vec2(-4, 8), Vec2(0, 0), Vec2(1, 1)},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(c.parentPosition);
        parent->setScale(3.0f); // scales play no part
        ParallaxNode* parallax = ParallaxNode::create();
        parallax->setPosition(c.nodePosition);
        parent->addChild(parallax);
        Node* child = Node::create();
        parallax->addChild(child, 0, c.ratio, c.offset);
        // Placed at once, and again (unchanged) by the visit.
        EXPECT_TRUE(child->getPosition().equals(c.expected)) << c.expected.x << "," << c.expected.y << " got "
                                                             << child->getPosition().x << "," << child->getPosition().y;
        visit(parent);
        EXPECT_TRUE(child->getPosition().equals(c.expected));
    }
}

TEST_F(ParallaxNodeTest, MovingAnAncestorRepositionsAtTheNextVisit)
{
    Node* root = Node::create();
    ParallaxNode* parallax = ParallaxNode::create();
    root->addChild(parallax);
    Node* half = Node::create();
    parallax->addChild(half, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    root->setPosition(100, 0);
    EXPECT_EQ(half->getPosition(), Vec2(0, 0)); // not before the visit
    visit(root);
    EXPECT_TRUE(half->getPosition().equals(Vec2(-50, 0)));
    // Half as far on the screen as the node moved.
    EXPECT_TRUE(half->convertToWorldSpace(Vec2(0, 0)).equals(Vec2(50, 0)));

    // The first visit always places children; a child moved by hand stays
    // put while the absolute position does not change.
    half->setPosition(7, 7);
    visit(root);
    EXPECT_EQ(half->getPosition(), Vec2(7, 7));
}

TEST_F(ParallaxNodeTest, OnlyChildrenWithARatioAreTakenAndRecordsFollowRemoval)
{
    ParallaxNode* parallax = ParallaxNode::create();
    Node* plain = Node::create();
    parallax->addChild(plain);
    parallax->addChild(plain, 1, 5);
    parallax->addChild(plain, 1, std::string("name"));
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    parallax->addChild(nullptr, 0, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);

    Node* a = namedNode("a");
    Node* b = namedNode("b");
    Node* c = namedNode("c");
    for (Node* n : {a, b, c})
        parallax->addChild(n, 0, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(a->getName(), "a"); // the name is kept
    ASSERT_EQ(parallax->getParallaxArray()->count, 3);
    // A child already parented is refused without a record.
    parallax->addChild(a, 0, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(parallax->getParallaxArray()->count, 3);

    b->removeFromParent();
    const ccArray* records = parallax->getParallaxArray();
    ASSERT_EQ(records->count, 2);
    EXPECT_EQ(static_cast<PointObject*>(records->items[0])->getChild(), a);
    EXPECT_EQ(static_cast<PointObject*>(records->items[1])->getChild(), c);
    parallax->removeAllChildren();
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
    visit(parallax); // no stale records to follow
}

} // namespace
} // namespace e2d::test
