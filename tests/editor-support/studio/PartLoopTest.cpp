// Control buttons whose parts hold each other: a part of one button sits
// above a second button whose part sits above the first, the loop running
// through plain nodes, a label's letter, a protected child or a bone's skin.
// One update tints each node of the loop once and ends. This suite links
// every node family, bones included, hence its place.

#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/core/ProtectedNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/Label.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "extensions/ControlButton.h"
#include "support/UpdateCountingNode.h"
#include "ui/core/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2d {
namespace part_loop_test {

using extension::Control;
using extension::ControlButton;
using ::studio::timeline::BoneNode;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Color3B kRed(255, 0, 0);
constexpr std::uint8_t kOpacity = 100;

using CountingNode = test::UpdateCountingNode;

ControlButton* makeButton(const char* title)
{
    return ControlButton::create(Label::createWithTTF(title, kFont, 12), ui::Scale9Sprite::create());
}

// A loop built: the node whose tint starts the update, every node the loop
// runs through (each must end red at kOpacity), the counting nodes among
// them and the buttons, whose tables are let go at the end.
struct Loop {
    Node* start = nullptr;
    std::vector<Node*> members;
    std::vector<CountingNode*> counted;
    std::vector<ControlButton*> buttons;
};

// b1's part holds b2 and b2's part holds b1, as a script gives them: p1
// under q1 holds b2, p2 under q2 holds b1; with twoStates b2 shows p2 for
// a second state too.
Loop givenSo(bool twoStates)
{
    Node* q1 = Node::create();
    Node* q2 = Node::create();
    CountingNode* p1 = CountingNode::create();
    CountingNode* p2 = CountingNode::create();
    ControlButton* b1 = makeButton("b1");
    ControlButton* b2 = makeButton("b2");
    q1->retain();
    q2->retain();
    q1->addChild(p1);
    p1->addChild(b2);
    q2->addChild(p2);
    p2->addChild(b1);
    q1->autorelease();
    q2->autorelease();
    b1->setTitleLabelForState(p1, Control::State::NORMAL);
    b2->setTitleLabelForState(p2, Control::State::NORMAL);
    if (twoStates)
        b2->setTitleLabelForState(p2, Control::State::HIGHLIGHTED);
    return {p1, {p1, b2, p2, b1}, {p1, p2}, {b1, b2}};
}

// Each button is the other's title, both kept by parents of their own.
Loop buttonsAsEachOthersTitles()
{
    Node* r1 = Node::create();
    Node* r2 = Node::create();
    ControlButton* b1 = makeButton("b1");
    ControlButton* b2 = makeButton("b2");
    r1->retain();
    r1->autorelease();
    r2->retain();
    r2->autorelease();
    r1->addChild(b1);
    r2->addChild(b2);
    b1->setTitleLabelForState(b2, Control::State::HIGHLIGHTED);
    b2->setTitleLabelForState(b1, Control::State::HIGHLIGHTED);
    return {b1, {b1, b2}, {}, {b1, b2}};
}

// p holds b1 (left out of b1's tint) and q, b2's part, holds b1 too; q then
// leaves p, so p holds b1 no longer.
Loop madeSo()
{
    CountingNode* p = CountingNode::create();
    CountingNode* q = CountingNode::create();
    ControlButton* b1 = makeButton("b1");
    ControlButton* b2 = makeButton("b2");
    p->retain();
    p->autorelease();
    p->addChild(q);
    q->addChild(b1);
    p->addChild(b2);
    b1->setTitleLabelForState(p, Control::State::NORMAL);
    b2->setTitleLabelForState(q, Control::State::NORMAL);
    q->removeFromParent(); // b2's table keeps it
    return {p, {p, b2, q, b1}, {p, q}, {b1, b2}};
}

// b1's part is holder, whose own node (a letter, a protected child, a skin)
// holds b2; b2's part p2 holds b1. Holder and p2 sit under roots of their
// own, so that neither button takes its part as a child.
Loop throughHolder(Node* holder, Node* holderNode)
{
    Node* root1 = Node::create();
    Node* root2 = Node::create();
    CountingNode* p2 = CountingNode::create();
    ControlButton* b1 = makeButton("b1");
    ControlButton* b2 = makeButton("b2");
    root1->retain();
    root1->autorelease();
    root2->retain();
    root2->autorelease();
    root1->addChild(holder);
    root2->addChild(p2);
    holderNode->setCascadeColorEnabled(true);
    holderNode->setCascadeOpacityEnabled(true);
    holderNode->addChild(b2);
    p2->addChild(b1);
    b2->setTitleLabelForState(p2, Control::State::HIGHLIGHTED);
    b1->setTitleLabelForState(holder, Control::State::HIGHLIGHTED);
    Loop loop{holder, {holder, holderNode, b2, p2, b1}, {p2}, {b1, b2}};
    if (auto* counting = dynamic_cast<CountingNode*>(holderNode))
        loop.counted.push_back(counting);
    return loop;
}

Loop throughALetter()
{
    Label* label = Label::createWithTTF("ab", kFont, 12);
    Sprite* letter = label ? label->getLetter(0) : nullptr;
    if (!letter)
        return {};
    return throughHolder(label, letter);
}

Loop throughAProtectedChild()
{
    ProtectedNode* holder = ProtectedNode::create();
    CountingNode* child = CountingNode::create();
    holder->addProtectedChild(child);
    return throughHolder(holder, child);
}

Loop throughASkin()
{
    BoneNode* bone = BoneNode::create();
    bone->setCascadeColorEnabled(true);
    bone->setCascadeOpacityEnabled(true);
    CountingNode* skin = CountingNode::create();
    bone->addChild(skin);
    return throughHolder(bone, skin);
}

class PartLoopTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        test::StudioFixture::TearDown();
    }
};

TEST_F(PartLoopTest, PartsThatHoldEachOtherTintEveryNodeOfTheLoopOnce)
{
    struct Case {
        const char* name;
        Loop (*build)();
    };
    const Case cases[] = {
        {"parts given while they hold the other button", [] { return givenSo(false); }},
        {"parts given while they hold the other button, one shown for two states", [] { return givenSo(true); }},
        {"buttons that are each other's titles", buttonsAsEachOthersTitles},
        {"a part that stops holding its own button by a removal", madeSo},
        {"through a label's letter", throughALetter},
        {"through a protected child", throughAProtectedChild},
        {"through a bone's skin", throughASkin},
    };
    struct Tint {
        const char* name;
        void (*apply)(Node* start);
        int CountingNode::*updates;
    };
    const Tint tints[] = {
        {"colour", [](Node* start) { start->setColor(kRed); }, &CountingNode::colourUpdates},
        {"opacity", [](Node* start) { start->setOpacity(kOpacity); }, &CountingNode::opacityUpdates},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loop loop = c.build();
        ASSERT_NE(loop.start, nullptr);
        for (const Tint& tint : tints) {
            SCOPED_TRACE(tint.name);
            for (CountingNode* node : loop.counted)
                node->*tint.updates = 0;
            tint.apply(loop.start);
            for (CountingNode* node : loop.counted)
                EXPECT_EQ(node->*tint.updates, 1);
        }
        for (std::size_t i = 0; i < loop.members.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i) + " of the loop");
            EXPECT_EQ(loop.members[i]->getDisplayedColor(), kRed);
            EXPECT_EQ(loop.members[i]->getDisplayedOpacity(), kOpacity);
        }
        // The tables hold the loop together: let go of it.
        for (ControlButton* button : loop.buttons) {
            for (Control::State state : {Control::State::NORMAL, Control::State::HIGHLIGHTED})
                button->setTitleLabelForState(nullptr, state);
        }
    }
}

// The engine's switch between the attach shortcut and the whole cascade.
struct AttachCascade : Node {
    using Node::setAttachCascadesWholeForTesting;
};

// A button attached to a cascading protected child p of a protected node g,
// where g is a part of a second button, which is a part of the first: the
// tint of the new button comes back to g, p's parent. What each node shows
// afterwards, for either setting of the switch.
std::vector<std::pair<Color3B, std::uint8_t>> attachInsideALoop(bool whole)
{
    AttachCascade::setAttachCascadesWholeForTesting(whole);
    Node* root1 = Node::create();
    Node* root2 = Node::create();
    ProtectedNode* g = ProtectedNode::create();
    g->setCascadeColorEnabled(true);
    g->setCascadeOpacityEnabled(true);
    g->setColor(Color3B(200, 100, 50));
    g->setOpacity(128);
    root1->addChild(g);
    CountingNode* p = CountingNode::create();
    g->addProtectedChild(p);
    ControlButton* b1 = makeButton("b1");
    ControlButton* b2 = makeButton("b2");
    root2->addChild(b2);
    b2->setTitleLabelForState(g, Control::State::HIGHLIGHTED);
    b1->setTitleLabelForState(b2, Control::State::HIGHLIGHTED);
    p->addChild(b1);
    AttachCascade::setAttachCascadesWholeForTesting(false);
    std::vector<std::pair<Color3B, std::uint8_t>> shown;
    for (Node* node : {static_cast<Node*>(g), static_cast<Node*>(p), static_cast<Node*>(b1), static_cast<Node*>(b2)})
        shown.emplace_back(node->getDisplayedColor(), node->getDisplayedOpacity());
    b1->setTitleLabelForState(nullptr, Control::State::HIGHLIGHTED);
    b2->setTitleLabelForState(nullptr, Control::State::HIGHLIGHTED);
    return shown;
}

TEST_F(PartLoopTest, AChildWhoseTintComesBackThroughPartsGetsWhatAWholeCascadeGives)
{
    // The new button's tint changes g before the whole cascade of p runs:
    // that cascade starts from what g showed before the attach.
    const auto shortcut = attachInsideALoop(false);
    const auto whole = attachInsideALoop(true);
    ASSERT_EQ(shortcut.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(shortcut[i].first, whole[i].first);
        EXPECT_EQ(int(shortcut[i].second), int(whole[i].second));
    }
    EXPECT_EQ(int(whole[0].second), 64); // g: 128 x 128 / 255, from the button it is a part of
    EXPECT_EQ(int(whole[1].second), 128);
}

} // namespace part_loop_test
} // namespace e2d
