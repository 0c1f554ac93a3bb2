/*
 * Drives a tween by hand through its time steps and checks what reaches the target. The target is
 * a node that also implements the delegate interface and stores each key and value it is given, so
 * a whole run can be compared as one list. A second test gives the same kind of tween to a node
 * without that interface and compares a text of the node's state before and after.
 */
#include "2d/actions/ActionTween.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/ActionTweenDelegate.h"
#include "2d/core/NodeStateText.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace e2d::test {
namespace {

class TweenedNode : public Node, public ActionTweenDelegate {
public:
    static TweenedNode* make()
    {
        auto* node = new TweenedNode();
        node->autorelease();
        return node;
    }
    void updateTweenAction(float value, const std::string& key) override { calls.emplace_back(key, value); }
    std::vector<std::pair<std::string, float>> calls;
};

class ActionTweenTest : public NodeServicesTest {};

TEST_F(ActionTweenTest, DeliversTheValueWithItsKey)
{
    TweenedNode* node = TweenedNode::make();
    auto* tween = ActionTween::create(1.0f, "zoom", 10.0f, 20.0f);
    tween->startWithTarget(node);
    // Over 1 s these steps reach progress 0, 0.5 and 1, so 10 to 20 gives 10, 10 + 0.5 * 10 = 15,
    // and 20.
    stepThrough(tween, {0.0f, 0.5f, 0.5f});
    using Call = std::pair<std::string, float>;
    EXPECT_EQ(node->calls, (std::vector<Call>{{"zoom", 10.0f}, {"zoom", 15.0f}, {"zoom", 20.0f}}));

    node->calls.clear();
    auto* back = tween->reverse();
    back->startWithTarget(node);
    stepThrough(back, {0.0f, 1.0f});
    EXPECT_EQ(node->calls, (std::vector<Call>{{"zoom", 20.0f}, {"zoom", 10.0f}}));

    node->calls.clear();
    auto* copy = tween->clone();
    copy->startWithTarget(node);
    // Updating directly, with no start frame, delivers just the end value, hence a single entry.
    copy->update(1.0f);
    EXPECT_EQ(node->calls, (std::vector<Call>{{"zoom", 20.0f}}));
}

TEST_F(ActionTweenTest, TargetWithoutTheInterfaceIsLeftAlone)
{
    Node* plain = unusualNode();
    const std::string before = nodeStateText(plain);
    // Keys that name node properties elsewhere: still nothing to call here.
    for (const char* key : {"zoom", "scale", "opacity", "rotation", "x"}) {
        auto* tween = ActionTween::create(1.0f, key, 0.0f, 1.0f);
        tween->startWithTarget(plain);
        stepThrough(tween, {0.0f, 0.5f, 1.0f});
        EXPECT_TRUE(tween->isDone()) << key;
        EXPECT_EQ(nodeStateText(plain), before) << key;
    }
}

} // namespace
} // namespace e2d::test
