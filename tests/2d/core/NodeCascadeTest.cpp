// A child attached to a cascading node gets what a whole cascade of that
// node gives, whatever reached the node before: values pushed into it from
// above, a move to another parent, a protected parent that tints it without
// cascading.

#include "2d/core/DirectorFixture.h"
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/core/ProtectedNode.h"
#include "2d/core/Scene.h"
#include "2d/layers/LayerColor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace e2d::test {
namespace {

const Color3B kRed(255, 0, 0);

Node* cascadingNode()
{
    Node* node = Node::create();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    return node;
}

// Red at opacity 100, cascaded through everything below that takes it.
void tintRed(Node* node)
{
    node->setColor(kRed);
    node->setOpacity(100);
}

// A node under a cascading parent that cascades itself from then on, the
// parent tinted red after that.
Node* nodeTintedByItsParent(Node* root)
{
    Node* parent = cascadingNode();
    root->addChild(parent);
    Node* node = Node::create();
    parent->addChild(node);
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    tintRed(parent);
    return node;
}

// The node out of its parent, kept alive by the caller's pool.
Node* takenOut(Node* node)
{
    node->retain();
    node->removeFromParent();
    node->autorelease();
    return node;
}

using NodeCascadeTest = NodeServicesTest;

TEST_F(NodeCascadeTest, AChildAddedToANodeTintedFromAboveGetsWhatAWholeCascadeGives)
{
    // Each case returns a cascading node that holds red at opacity 100 from
    // above, where its own parent would give it white at 255.
    struct Case {
        const char* name;
        std::function<Node*(Node* root)> tintedNode;
    };
    const Case cases[] = {
        {"tinted by its parent's cascade, then removed",
         [](Node* root) { return takenOut(nodeTintedByItsParent(root)); }},
        {"tinted by its parent's cascade, then moved to a parent that does not cascade",
         [](Node* root) {
             Node* node = takenOut(nodeTintedByItsParent(root));
             root->addChild(node);
             return node;
         }},
        {"a protected child of a protected node that does not cascade, tinted through its grandparent",
         [](Node* root) {
             Node* grandparent = cascadingNode();
             root->addChild(grandparent);
             ProtectedNode* parent = ProtectedNode::create();
             grandparent->addChild(parent);
             Node* node = cascadingNode();
             parent->addProtectedChild(node);
             tintRed(grandparent);
             return node;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* node = c.tintedNode(root);
        ASSERT_EQ(node->getDisplayedColor(), kRed);
        ASSERT_EQ(node->getDisplayedOpacity(), 100);
        Node* child = Node::create();
        node->addChild(child);
        for (Node* n : {node, child}) {
            EXPECT_EQ(n->getDisplayedColor(), Color3B::WHITE);
            EXPECT_EQ(n->getDisplayedOpacity(), 255);
        }
    }
}

class NodeCascadeDrawTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    }
};

TEST_F(NodeCascadeDrawTest, AWhiteLayerAddedToANodeOnceTintedByAnotherParentDrawsWhite)
{
    Scene* scene = Scene::create();
    Node* node = takenOut(nodeTintedByItsParent(scene));
    scene->addChild(node);
    node->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    director->runWithScene(scene);
    runFrames(1);

    const std::uint32_t drawn = pixel(50, GLTestContext::kHeight - 1 - 50);
    EXPECT_TRUE(GLTestContext::near(drawn, 0xFFFFFFFF, 3)) << std::hex << drawn;
}

} // namespace
} // namespace e2d::test
