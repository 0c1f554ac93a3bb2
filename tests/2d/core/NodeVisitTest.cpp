/*
 * Tests what visiting a tree produces: the order of drawing, the nodes left out, the model-view
 * matrices and dirty flags, and the colour and opacity that parents pass down. DrawLogNode objects
 * write their names to a log as they are drawn, and tests compare that log, or the nodes' state,
 * after each visit(). The visiting camera and the ModelViewStack are static and shared between
 * tests, so the fixture clears the camera afterwards and a test that loads a matrix puts the
 * identity back.
 */
#include "2d/core/Camera.h"
#include "2d/core/Node.h"
#include "2d/core/NodeTestSupport.h"
#include "2d/core/ProtectedNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

using Names = std::vector<std::string>;

class NodeVisitTest : public NodeServicesTest {
protected:
    // A camera left set would carry its pointer and mask into the next test, where masked nodes
    // would then be skipped.
    void TearDown() override
    {
        Camera::setVisitingCamera(nullptr, 0);
        NodeServicesTest::TearDown();
    }
    Names log;
};

TEST_F(NodeVisitTest, DrawOrderFollowsLocalZAroundTheParent)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int>> children;
        Names expected;
    };
    // Children with a negative z are drawn before the parent and the rest after it. In the second
    // case n2 (-2) precedes n1 (-1), and the parent still draws although no child follows it.
    const Case cases[] = {
        {"negative before, zero after", {{"zero", 0}, {"neg", -1}, {"pos", 1}}, {"neg", "P", "zero", "pos"}},
        {"only negative children: parent last", {{"n1", -1}, {"n2", -2}}, {"n2", "n1", "P"}},
        {"equal z by arrival", {{"a", 0}, {"b", 0}}, {"P", "a", "b"}},
        {"no children", {}, {"P"}},
    };
    for (const Case& c : cases) {
        log.clear();
        DrawLogNode* parent = DrawLogNode::make(&log, "P");
        for (const auto& [name, z] : c.children) {
            parent->addChild(DrawLogNode::make(&log, name), z);
        }
        // No test code sorts the children first, so visit() has to do it. The renderer can be null
        // because these nodes only log.
        parent->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(log, c.expected) << c.label;
        // The visit must pop each matrix it pushed, leaving just the base entry.
        EXPECT_EQ(ModelViewStack::depth(), 1u) << c.label;
    }
}

TEST_F(NodeVisitTest, InvisibleSubtreesAreSkippedAndCameraMasksSelectDrawing)
{
    DrawLogNode* root = DrawLogNode::make(&log, "root");
    DrawLogNode* hidden = DrawLogNode::make(&log, "hidden");
    DrawLogNode* underHidden = DrawLogNode::make(&log, "underHidden");
    DrawLogNode* masked = DrawLogNode::make(&log, "masked");
    DrawLogNode* underMasked = DrawLogNode::make(&log, "underMasked");
    root->addChild(hidden);
    hidden->addChild(underHidden);
    root->addChild(masked);
    masked->addChild(underMasked);
    // Invisibility cuts off the whole subtree, so underHidden is never drawn though it is visible
    // itself. A camera mask, by contrast, decides for one node at a time.
    hidden->setVisible(false);
    masked->setCameraMask(2, false); // only the node itself
    EXPECT_EQ(underMasked->getCameraMask(), 1u);

    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Names{"root", "masked", "underMasked"})); // no camera: everything draws

    Node* cameraStandIn = Node::create(); // only its address is used
    // A node draws when its mask shares a bit with the camera's flag, here 1. root and underMasked
    // have mask 1 and draw; masked has 2, and 2 & 1 is 0.
    Camera::setVisitingCamera(reinterpret_cast<Camera*>(cameraStandIn), 1);
    log.clear();
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Names{"root", "underMasked"})); // masked skipped, its child drawn

    // Passing true hands mask 2 to the descendants too, so no node matches the camera's flag 1.
    root->setCameraMask(2, true);
    log.clear();
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeVisitTest, ModelViewFollowsOwnAndParentChanges)
{
    DrawLogNode* parent = DrawLogNode::make(&log, "parent");
    DrawLogNode* child = DrawLogNode::make(&log, "child");
    parent->setPosition(10, 0);
    parent->addChild(child);
    Mat4 camera;
    Mat4::createTranslation(0, 100, 0, &camera);
    parent->visit(nullptr, camera, 0);
    // Elements 12 and 13 hold the x and y translation. The child sits at 0,0 in a parent at 10,0
    // under a camera matrix that adds 100 to y, which gives 10 and 100.
    EXPECT_EQ(child->getModelViewTransform().m[12], 10.0f);
    EXPECT_EQ(child->getModelViewTransform().m[13], 100.0f);
    EXPECT_EQ(child->lastDrawFlags & Node::VISIT_TRANSFORM_DIRTY, Node::VISIT_TRANSFORM_DIRTY);

    // Only the child moves: its own flag brings its matrix up to date.
    child->setPosition(0, 5);
    parent->visit(nullptr, camera, 0);
    // The camera's 100, the parent's 0 and the child's own 5.
    EXPECT_EQ(child->getModelViewTransform().m[13], 105.0f);
    // Nothing moved: flags come through clean.
    parent->visit(nullptr, camera, 0);
    EXPECT_EQ(child->lastDrawFlags, 0u);
    // A child added to an unmoved parent still gets its matrix.
    DrawLogNode* late = DrawLogNode::make(&log, "late");
    late->setPosition(1, 1);
    parent->addChild(late);
    parent->visit(nullptr, camera, 0);
    // The parent's 10 plus 1 in x, and the camera's 100 plus 1 in y.
    EXPECT_EQ(late->getModelViewTransform().m[12], 11.0f);
    EXPECT_EQ(late->getModelViewTransform().m[13], 101.0f);
    // The matrix handed to draw is the model-view matrix.
    EXPECT_EQ(late->lastDrawTransform, late->getModelViewTransform());
    // The no-argument visit starts from the shared stack's top.
    ModelViewStack::load(camera);
    late->setPosition(2, 2);
    parent->visit();
    EXPECT_EQ(late->getModelViewTransform().m[13], 102.0f);
    // The stack is shared, and another test expects the identity at its base.
    ModelViewStack::load(Mat4::IDENTITY);
}

TEST_F(NodeVisitTest, OpacityAndColourCascade)
{
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    root->addChild(parent);
    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    grandChild->setOpacity(128);
    child->addChild(grandChild);
    // The subtree is complete before it joins parent, so this one call has to carry the opacity
    // through child down to grandChild.
    parent->addChild(child);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64); // 128 * 128 / 255 = 64.25

    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 0);
    // Cascading changes only the displayed value. The node's own opacity stays at 128, which is
    // what lets it come back once the parent stops cascading.
    EXPECT_EQ(grandChild->getOpacity(), 128);
    // Turning the cascade off gives child its own 255 again, and child, which still cascades,
    // passes that on, so grandChild shows its own 128.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 128);

    parent->setColor(Color3B(200, 100, 50));
    parent->setCascadeColorEnabled(true);
    child->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 50, 0)); // 128*100/255 = 50.2
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 128, 0));
    // Disabling colour leaves the node's own displayed colour; opacity resets it.
    child->setCascadeColorEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 50, 0));
    child->disableCascadeColor();
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 50, 0));
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    child->setOpacity(200);
    // 200 * 100 / 255 is 78.4, cut down to 78.
    EXPECT_EQ(child->getDisplayedOpacity(), 78);
    child->disableCascadeOpacity();
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}

TEST_F(NodeVisitTest, AChildAddedToACascadingParentLeavesItsSiblingsAsAWholeCascadeWould)
{
    // Each case puts the first child out of step with the parent's cascade
    // in its own way; adding another child cascades the parent's values to
    // every child again, so the first child is back in step.
    struct Case {
        const char* name;
        // Runs between the second and third addChild on the parent.
        std::function<void(Node* parent, Node* first)> upset;
    };
    const Case cases[] = {
        {"nothing changed", [](Node*, Node*) {}},
        {"the child stopped cascading opacity, which resets its own",
         [](Node*, Node* first) { first->setCascadeOpacityEnabled(false); }},
        {"the child was given values directly",
         [](Node*, Node* first) {
             first->updateDisplayedColor(Color3B(10, 20, 30));
             first->updateDisplayedOpacity(7);
         }},
        {"a grandchild was given values directly",
         [](Node*, Node* first) {
             first->getChildren().front()->updateDisplayedColor(Color3B(10, 20, 30));
             first->getChildren().front()->updateDisplayedOpacity(7);
         }},
        {"the parent's own values changed under it",
         [](Node* parent, Node*) {
             parent->setColor(Color3B(100, 100, 100));
             parent->setOpacity(100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* parent = Node::create();
        root->addChild(parent);
        parent->setColor(Color3B(200, 100, 50));
        parent->setOpacity(128);
        parent->setCascadeColorEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        Node* first = Node::create();
        first->setCascadeColorEnabled(true);
        first->setCascadeOpacityEnabled(true);
        // Added before first has a parent, so the parent's values must travel two levels when
        // first is attached.
        first->addChild(Node::create());
        parent->addChild(first);
        parent->addChild(Node::create());
        c.upset(parent, first);
        // The call under test: it must correct first and what lies below it, not only set up the
        // new child.
        parent->addChild(Node::create());
        // Read after the upset, because the last case changes the parent's own values to (100,
        // 100, 100) and 100.
        const Color3B colour = parent->getDisplayedColor();
        const std::uint8_t opacity = parent->getDisplayedOpacity();
        for (Node* child : parent->getChildren()) {
            // The children keep their default colour and opacity, so the cascade shows the
            // parent's values unchanged, for example 255 * 128 / 255 = 128.
            EXPECT_EQ(child->getDisplayedColor(), colour);
            EXPECT_EQ(child->getDisplayedOpacity(), opacity);
        }
        // What the first child passes on (it may no longer cascade opacity).
        Node* grandChild = first->getChildren().front();
        EXPECT_EQ(grandChild->getDisplayedColor(), colour);
        // In the second case first no longer passes opacity on, so the grandchild shows its own
        // 255, while the colour still comes through.
        EXPECT_EQ(grandChild->getDisplayedOpacity(), first->isCascadeOpacityEnabled() ? opacity : 255);
    }
}

TEST_F(NodeVisitTest, ModelViewStackRefusesToPopItsBase)
{
    ASSERT_EQ(ModelViewStack::depth(), 1u);
    // Only the base entry is left, so this pop must do nothing. An ordinary push and pop below
    // then returns to the same untouched base.
    ModelViewStack::pop();
    EXPECT_EQ(ModelViewStack::depth(), 1u);
    ModelViewStack::push();
    ModelViewStack::pop();
    EXPECT_EQ(ModelViewStack::top(), Mat4::IDENTITY);
}

TEST_F(NodeVisitTest, ChildRemovedWhileDrawingKeepsTheTraversalSafe)
{
    // Leaves its parent from inside draw(), while the parent is still going through its children.
    struct SelfRemovingNode : Node {
        void draw(Renderer*, const Mat4&, std::uint32_t) override { removeFromParent(); }
    };
    DrawLogNode* parent = DrawLogNode::make(&log, "parent");
    auto* doomed = new SelfRemovingNode();
    parent->addChild(doomed);
    // With this reference gone, the removal in draw() gives up the parent's hold on a node whose
    // visit is not finished, so the traversal has to keep the node alive itself.
    doomed->release(); // only the parent holds it now
    parent->addChild(DrawLogNode::make(&log, "after"));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The node's matrix must be popped even though it left the tree halfway through its visit.
    EXPECT_EQ(ModelViewStack::depth(), 1u);
}

TEST_F(NodeVisitTest, ChangesStayPendingForTheCameraThatDrawsTheNode)
{
    DrawLogNode* root = DrawLogNode::make(&log, "root");
    DrawLogNode* node = DrawLogNode::make(&log, "node");
    root->addChild(node);
    // This first visit uses up the initial dirty state, so what is pending later comes from
    // setPosition alone.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    node->setCameraMask(2, false);
    node->setPosition(3, 4);
    Node* cameraStandIn = Node::create();
    Camera::setVisitingCamera(reinterpret_cast<Camera*>(cameraStandIn), 1);
    // The camera's flag is 1 and the node's mask is 2, so the node is skipped. Clearing its dirty
    // flag here would leave the second camera with the old matrix.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(node->isTransformChanged()); // skipped: still pending
    EXPECT_EQ(node->getModelViewTransform().m[12], 0.0f);
    Camera::setVisitingCamera(reinterpret_cast<Camera*>(cameraStandIn), 2);
    // The flag is now 2, so node matches. root, with mask 1, is not drawn itself, but its children
    // are still visited.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FALSE(node->isTransformChanged());
    EXPECT_EQ(node->getModelViewTransform().m[12], 3.0f);

    // Becoming visible again dirties the transform.
    node->setVisible(false);
    node->setVisible(true);
    EXPECT_TRUE(node->isTransformChanged());
}

TEST_F(NodeVisitTest, NormalizedPositionFollowsTheParentsContentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 40));
    Node* child = Node::create();
    parent->addChild(child);
    child->setPositionNormalized(Vec2(0.5f, 0.25f));
    EXPECT_EQ(child->getPosition(), Vec2(0, 0)); // resolved lazily
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // 0.5 * 100 and 0.25 * 40.
    EXPECT_EQ(child->getPosition(), Vec2(50, 10));
    EXPECT_EQ(child->getModelViewTransform().m[12], 50.0f);
    parent->setContentSize(Size(200, 80)); // reaches the child as a content-size flag
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // The same fractions of the new size: 0.5 * 200 and 0.25 * 80. The child itself was not
    // touched, so the parent's size change alone must trigger this.
    EXPECT_EQ(child->getPosition(), Vec2(100, 20));
}

} // namespace
} // namespace e2d::test
