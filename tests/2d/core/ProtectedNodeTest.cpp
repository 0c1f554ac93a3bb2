/*
 * Tests a node that keeps a second, protected list of children beside the ordinary one. The two
 * lists are drawn together around the node, but the ordinary lookups and removals do not reach the
 * protected one. Life cycle events, displayed colour and opacity, global z and camera mask still
 * pass to protected children. As in the other tests, nodes write to a shared log when drawn, and
 * the tests compare its order after a visit.
 */
#include "2d/core/ProtectedNode.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Names = std::vector<std::string>;

class ProtectedNodeTest : public NodeServicesTest {
protected:
    Names log;
};

// A protected node that logs its own draw.
class DrawLogProtectedNode : public ProtectedNode {
public:
    static DrawLogProtectedNode* make(Names* log)
    {
        auto* node = new DrawLogProtectedNode(log);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, std::uint32_t) override { _log->push_back("P"); }

private:
    // The log is borrowed, not owned, so it must outlive any drawing of the node; the tests pass
    // the fixture's.
    explicit DrawLogProtectedNode(Names* log) : _log(log) {}
    Names* _log;
};

TEST_F(ProtectedNodeTest, DrawOrderInterleavesBothListsAroundTheNode)
{
    DrawLogProtectedNode* node = DrawLogProtectedNode::make(&log);
    node->addChild(DrawLogNode::make(&log, "user+1"), 1);
    node->addChild(DrawLogNode::make(&log, "user0"), 0);
    node->addChild(DrawLogNode::make(&log, "user-1"), -1);
    node->addProtectedChild(DrawLogNode::make(&log, "prot0"), 0);
    node->addProtectedChild(DrawLogNode::make(&log, "prot-1"), -1);
    node->visit(nullptr, Mat4::IDENTITY, 0);
    // Children of both lists with a negative z come first, then the node, then the others. At -1
    // the ordinary child precedes the protected one; from 0 on, the protected child comes before
    // the ordinary ones.
    EXPECT_EQ(log, (Names{"user-1", "prot-1", "P", "prot0", "user0", "user+1"}));
}

TEST_F(ProtectedNodeTest, ProtectedChildrenAreInvisibleToTheOrdinaryChildOperations)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* part = namedNode("part", 5);
    node->addProtectedChild(part);
    node->addChild(namedNode("user", 6));
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(node->getChildByTag(5), nullptr);
    EXPECT_EQ(node->getChildByName("part"), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(5), part);
    // Empties the ordinary list only; part stays in place and keeps its parent.
    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    EXPECT_EQ(part->getParent(), node);

    // The returned list is a copy.
    Vector<Node*> copy = node->getProtectedChildren();
    // Clearing the copy must not detach anything from the node.
    copy.clear();
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);

    node->removeProtectedChildByTag(5);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(part->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, AnAncestorCannotBecomeAProtectedChild)
{
    Node* root = Node::create();
    ProtectedNode* middle = ProtectedNode::create();
    ProtectedNode* leaf = ProtectedNode::create();
    root->addChild(middle);
    middle->addProtectedChild(leaf);

    // Either would close a loop that every later walk of the tree follows.
    leaf->addProtectedChild(root);
    middle->addProtectedChild(root);
    EXPECT_TRUE(leaf->getProtectedChildren().empty());
    // The one entry is leaf, added before the refused calls.
    EXPECT_EQ(middle->getProtectedChildren().size(), 1u);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, LifeCycleColourAndGlobalZReachProtectedChildren)
{
    RecordingScriptEngine* engine = installEngine();
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    node->addProtectedChild(part);
    node->onEnter();
    EXPECT_TRUE(part->isRunning());
    auto enters = engine->events(ScriptEventKind::NODE);
    // Both entries are read next, so a wrong count must end the test here.
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[0].object, node); // script type 1: the node's event precedes its parts'
    EXPECT_EQ(enters[1].object, part);

    // Without cascading, protected children still get the displayed values.
    node->setOpacity(100);
    node->setColor(Color3B(0, 255, 51));
    EXPECT_EQ(part->getDisplayedOpacity(), 100);
    EXPECT_EQ(part->getDisplayedColor(), Color3B(0, 255, 51));

    node->setGlobalZOrder(0); // unchanged on the node, still pushed to parts
    part->setGlobalZOrder(7);
    // The node's value is 0 already, but part was moved to 7 on its own. The call must still reach
    // part and bring it back to 0.
    node->setGlobalZOrder(0);
    EXPECT_EQ(part->getGlobalZOrder(), 0.0f);
    node->setGlobalZOrder(3);
    EXPECT_EQ(part->getGlobalZOrder(), 3.0f);

    node->setCameraMask(4, true);
    EXPECT_EQ(part->getCameraMask(), 4u);

    node->onExit();
    EXPECT_FALSE(part->isRunning());
}

TEST_F(ProtectedNodeTest, ReorderingAProtectedChildMovesItInTheProtectedList)
{
    DrawLogProtectedNode* node = DrawLogProtectedNode::make(&log);
    Node* a = DrawLogNode::make(&log, "a");
    Node* b = DrawLogNode::make(&log, "b");
    node->addProtectedChild(a, 1);
    node->addProtectedChild(b, 1);
    // The z is the same, but the reorder counts as a new arrival, so a moves behind b. Both have z
    // 1 and therefore draw after the node.
    node->reorderProtectedChild(a, 1);
    node->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Names{"P", "b", "a"}));
}

} // namespace
} // namespace e2d::test
