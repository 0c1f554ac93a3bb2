// The push button: sizing around the title, per-state titles with their
// fallback, the events of touch sequences, the zoom on press and the tint of
// parts that sit in other trees.

#include "extensions/ExtensionsFixture.h"

#include "2d/core/ProtectedNode.h"
#include "2d/text/LabelProtocol.h"
#include "extensions/ControlButton.h"
#include "ui/core/Scale9Sprite.h"

#include <cstdint>

namespace e2d {
namespace {

using extension::Control;
using extension::ControlButton;
using State = Control::State;
using Ev = Control::EventType;

// A title of a fixed size that remembers its text.
class FixedLabel : public Node, public LabelProtocol {
public:
    // The size stays as given whatever the text, which lets the tests work out button sizes
    // without a font.
    static FixedLabel* create(const std::string& text, const Size& size = Size(100, 20))
    {
        auto* label = new FixedLabel();
        label->_text = text;
        label->setContentSize(size);
        // The caller gets no reference of its own; a button or parent node must take one to keep
        // the label.
        label->autorelease();
        return label;
    }
    void setString(const std::string& text) override { _text = text; }
    const std::string& getString() const override { return _text; }

private:
    std::string _text;
};

// Makes buttons from parts of known size and reads back the title that is on show.
class ControlButtonTest : public test::ExtensionsFixture {
protected:
    ControlButton* makeButton(const std::string& title = "Go")
    {
        // The title is 100 by 20. With default margins of 8 and 2 on each side the button becomes
        // 100 + 16 = 116 by 20 + 4 = 24, a size that later tests rely on.
        ControlButton* button = ControlButton::create(FixedLabel::create(title), ui::Scale9Sprite::create());
        EXPECT_NE(button, nullptr);
        return button;
    }
    static std::string titleShown(ControlButton* button)
    {
        // Node and LabelProtocol are unrelated bases of the label, so only a dynamic cast gets
        // from one to the other.
        return dynamic_cast<LabelProtocol*>(button->getTitleLabel())->getString();
    }
};

TEST_F(ControlButtonTest, SizesItselfAroundTheTitle)
{
    struct Case {
        const char* label;
        void (*arrange)(ControlButton*);
        Size background;
    };
    // Margins count twice: 10 and 4 give 100 + 20 by 20 + 8. A preferred size replaces that sum
    // altogether, and setting it to zero brings the sum back.
    const Case cases[] = {
        {"default margins", [](ControlButton*) {}, Size(116, 24)},
        {"margins", [](ControlButton* b) { b->setMargins(10, 4); }, Size(120, 28)},
        {"preferred size", [](ControlButton* b) { b->setPreferredSize(Size(200, 50)); }, Size(200, 50)},
        {"preferred size back to zero adjusts again",
         [](ControlButton* b) {
             b->setPreferredSize(Size(200, 50));
             b->setPreferredSize(Size::ZERO);
         },
         Size(116, 24)},
        {"no adjustment keeps the preferred size, title fills a zero side",
         [](ControlButton* b) {
             // Set on the sprite and not on the button. The zero height is then filled from the
             // title's 20, with no margin added.
             b->getBackgroundSprite()->setPreferredSize(Size(150, 0));
             b->setAdjustBackgroundImage(false);
         },
         Size(150, 20)},
    };
    for (const Case& c : cases) {
        // A new button for each case, so one arrangement can't leak into the next.
        ControlButton* button = makeButton();
        c.arrange(button);
        EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), c.background) << c.label;
        // The button takes its own size from the background, so the two must agree in every case.
        EXPECT_EQ(button->getContentSize(), c.background) << c.label;
        // Both parts sit at the centre of the button.
        const Vec2 centre(c.background.width / 2, c.background.height / 2);
        EXPECT_EQ(button->getTitleLabel()->getPosition(), centre) << c.label;
        EXPECT_EQ(button->getBackgroundSprite()->getPosition(), centre) << c.label;
        EXPECT_TRUE(button->getTitleLabel()->isVisible() && button->getBackgroundSprite()->isVisible()) << c.label;
    }
}

TEST_F(ControlButtonTest, StatesFallBackToTheNormalEntries)
{
    runScene();
    ControlButton* button = makeButton("Go");
    scene->addChild(button); // its zoom actions end with the scene
    // Nothing was set for these states yet, so the lookup returns the normal entry.
    EXPECT_EQ(button->getTitleForState(State::HIGHLIGHTED), "Go");
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "Go");
    button->setTitleForState("Hi", State::HIGHLIGHTED);
    button->setTitleColorForState(Color3B(255, 0, 0), State::HIGHLIGHTED);

    // The shown label is rewritten at the change of state, with no further call needed.
    button->setHighlighted(true);
    EXPECT_EQ(titleShown(button), "Hi");
    EXPECT_EQ(button->getCurrentTitle(), "Hi");
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B(255, 0, 0));
    button->setTitleForState("", State::HIGHLIGHTED); // removes the entry
    // Removal takes effect at once, although the button is still highlighted.
    EXPECT_EQ(titleShown(button), "Go");
    button->setHighlighted(false);
    // The red entry still exists for the highlighted state; the normal state has its own white.
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B::WHITE);

    // A label of its own for the disabled state replaces the shown one.
    FixedLabel* disabled = FixedLabel::create("Off", Size(60, 10));
    button->setTitleLabelForState(disabled, State::DISABLED);
    // A label for a state other than the current one stays hidden until that state is entered.
    EXPECT_FALSE(disabled->isVisible());
    button->setEnabled(false);
    EXPECT_EQ(button->getTitleLabel(), disabled);
    EXPECT_EQ(disabled->getString(), "Go"); // the disabled state has no title of its own
    // The size follows the label on show: 60 + 16 by 10 + 4.
    EXPECT_EQ(button->getContentSize(), Size(76, 14));
    // The replaced label is hidden and kept, so enabling the button again can bring it back.
    EXPECT_FALSE(button->getTitleLabelForState(State::NORMAL)->isVisible());
    button->setEnabled(true);
    EXPECT_EQ(button->getContentSize(), Size(116, 24));
    // With no entry for the selected state both lookups return the same node, not a copy.
    EXPECT_EQ(button->getTitleLabelForState(State::SELECTED), button->getTitleLabelForState(State::NORMAL));
}

TEST_F(ControlButtonTest, TouchSequencesSendTheDragAndUpEvents)
{
    // The phases are b for begin, m for move, e for end and c for cancel.
    struct Step {
        char phase;
        float x, y;
    };
    // The expected string lists the event codes in the order sent. In the second case the begin
    // gives 1 and a move inside gives 2. The move that leaves gives 16 and the next one outside 4,
    // the move that returns gives 8 and the next one inside 2, and the release gives 32. A move
    // that crosses the edge thus sends its own event in place of the plain drag event.
    struct Case {
        const char* label;
        std::vector<Step> steps;
        const char* events;
    };
    // The button covers (70..186, 116..140).
    const Case cases[] = {
        {"tap", {{'b', 128, 128}, {'e', 128, 128}}, "1 32"},
        {"out and back in",
         {{'b', 128, 128},
          {'m', 130, 128},
          {'m', 200, 128},
          {'m', 210, 128},
          {'m', 150, 130},
          {'m', 151, 130},
          {'e', 151, 130}},
         "1 2 16 4 8 2 32"},
        {"released outside", {{'b', 128, 128}, {'m', 128, 20}, {'e', 128, 20}}, "1 16 64"},
        {"cancelled", {{'b', 128, 128}, {'c', 128, 128}}, "1 128"},
        {"begins outside", {{'b', 20, 20}, {'m', 128, 128}, {'e', 128, 128}}, ""},
    };
    runScene();
    for (const Case& c : cases) {
        ControlButton* button = makeButton();
        button->setPosition(Vec2(128, 128));
        scene->addChild(button);
        test::EventRecorder recorder;
        recorder.listen(button);
        // Moves and ends are sent even when the begin missed the button. That touch was never
        // taken, so the last case expects no events though it later passes over the button.
        for (const Step& s : c.steps) {
            if (s.phase == 'b')
                touchBegan(s.x, s.y);
            else if (s.phase == 'm')
                touchMoved(s.x, s.y);
            else if (s.phase == 'e')
                touchEnded(s.x, s.y);
            else
                touchCancelled(s.x, s.y);
        }
        EXPECT_EQ(recorder.joined(), c.events) << c.label;
        // Every sequence must leave the button at rest, including those that are cancelled or end
        // outside.
        EXPECT_FALSE(button->isPushed()) << c.label;
        EXPECT_FALSE(button->isHighlighted()) << c.label;
        EXPECT_EQ(button->getState(), State::NORMAL) << c.label;
        // Each case puts a button at the same point; one left behind could take the next case's
        // touch.
        button->removeFromParent();
    }
}

TEST_F(ControlButtonTest, RefusesTouchesWhenDisabledOrHidden)
{
    struct Case {
        const char* label;
        void (*arrange)(Node* holder, ControlButton*);
    };
    // In the last case the button's own visible flag stays true, so the refusal has to come from
    // looking up the chain of parents.
    const Case cases[] = {
        {"disabled", [](Node*, ControlButton* b) { b->setEnabled(false); }},
        {"invisible", [](Node*, ControlButton* b) { b->setVisible(false); }},
        {"invisible ancestor", [](Node* h, ControlButton*) { h->setVisible(false); }},
    };
    runScene();
    for (const Case& c : cases) {
        // The holder exists for the sake of the invisible ancestor case and is used in all of them
        // to keep the setup equal.
        Node* holder = Node::create();
        scene->addChild(holder);
        ControlButton* button = makeButton();
        button->setPosition(Vec2(128, 128));
        holder->addChild(button);
        // The button is already in the scene when it is arranged, so the change must take effect
        // without attaching it again.
        c.arrange(holder, button);
        test::EventRecorder recorder;
        recorder.listen(button);
        touchBegan(128, 128);
        touchEnded(128, 128);
        EXPECT_EQ(recorder.joined(), "") << c.label;
        // Takes the button out along with the holder, before the next case touches the same point.
        holder->removeFromParent();
    }
}

TEST_F(ControlButtonTest, ZoomsWhilePressed)
{
    runScene();
    ControlButton* button = makeButton();
    button->setPosition(Vec2(128, 128));
    scene->addChild(button);

    touchBegan(128, 128);
    step(1, 0.0f); // the action's first step only starts it
    // One step of 0.05 is enough to finish the zoom, so the scale is at its final 1.1 and not
    // partway.
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    touchEnded(128, 128);
    // The release starts a new action, which again needs one empty step before time counts.
    step(1, 0.0f);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

    // Selected: highlighting scales to 1.
    button->setSelected(true);
    button->setHighlighted(true);
    step(1, 0.0f);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // The finished action must be gone too, otherwise a scale of 1 could just be one that has not
    // moved yet.
    EXPECT_EQ(button->getNumberOfRunningActionsByTag(ControlButton::kZoomActionTag), 0u);

    button->setSelected(false);
    button->setZoomOnTouchDown(false);
    button->setHighlighted(true);
    // The first step would start a zoom and the second would finish it, so a scale still at 1
    // shows that none was running.
    step(2, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, APartInAnotherTreeTintedByTheButtonLeavesThatTreeToAWholeCascade)
{
    // A part the button tints sits under a cascading node that holds red at
    // opacity 100; the button then gives it green at 200. A child attached
    // to that node afterwards must leave the part at what a whole cascade of
    // the node gives: red at 100.
    const Color3B red(255, 0, 0);
    const Color3B green(0, 255, 0);
    struct Case {
        const char* name;
        // Leaves the part under the holder and known to the button, and returns it.
        Node* (*partUnder)(ControlButton* button, Node* holder);
        // Gives the button green at 200 after the holder's own tint has been set.
        void (*tintButton)(ControlButton* button, Node* root);
    };
    const auto takenFromTheButton = [](ControlButton* button, Node* holder) -> Node* {
        Node* part = button->getBackgroundSpriteForState(State::NORMAL);
        part->removeFromParent(); // the button's table still holds it
        holder->addChild(part);
        return part;
    };
    // The part already has a parent when the button gets it, so it stays under the holder while
    // the button's table refers to it.
    const auto givenWhileInTheTree = [](ControlButton* button, Node* holder) -> Node* {
        ui::Scale9Sprite* part = ui::Scale9Sprite::create();
        holder->addChild(part);
        button->setBackgroundSpriteForState(part, State::HIGHLIGHTED); // not made its child
        return part;
    };
    // Hands the button its displayed values with no parent involved. The colour is spelled out
    // because a lambda that captures can't become the function pointer that Case stores.
    const auto directly = [](ControlButton* button, Node*) {
        button->updateDisplayedColor(Color3B(0, 255, 0));
        button->updateDisplayedOpacity(200);
    };
    // The button is attached before the parent is tinted, so the setters are what carry green and
    // 200 down to it.
    const auto throughACascadingParent = [](ControlButton* button, Node* root) {
        Node* parent = Node::create();
        parent->setCascadeColorEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        root->addChild(parent);
        parent->addChild(button);
        parent->setColor(Color3B(0, 255, 0));
        parent->setOpacity(200);
    };
    // Both ways for a part to end up in another tree are crossed with both ways of tinting the
    // button.
    const Case cases[] = {
        {"a part taken from the button, tinted by the button directly", takenFromTheButton, directly},
        {"a part taken from the button, tinted through the button's parent", takenFromTheButton,
         throughACascadingParent},
        {"a node given to the button while in the tree, tinted by the button directly", givenWhileInTheTree, directly},
        {"a node given to the button while in the tree, tinted through the button's parent", givenWhileInTheTree,
         throughACascadingParent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        ControlButton* button = makeButton();
        Node* holder = Node::create();
        holder->setCascadeColorEnabled(true);
        holder->setCascadeOpacityEnabled(true);
        root->addChild(holder);
        // The part has to be under the holder before the holder is tinted, so that it first shows
        // red and the button's tint then visibly replaces it.
        Node* part = c.partUnder(button, holder);
        ASSERT_EQ(part->getParent(), holder);
        holder->setColor(red);
        holder->setOpacity(100);
        c.tintButton(button, root);
        // Checks the starting point: the button did reach into the other tree. Without this the
        // final check could pass with no tint ever having been overwritten.
        ASSERT_EQ(part->getDisplayedColor(), green);
        ASSERT_EQ(part->getDisplayedOpacity(), 200);
        // The new child is of no interest itself; attaching it makes the holder pass its values
        // down again.
        holder->addChild(Node::create());
        // The part's own colour is white and its opacity 255, so the holder's values come through
        // unchanged.
        EXPECT_EQ(part->getDisplayedColor(), red);
        EXPECT_EQ(part->getDisplayedOpacity(), 100);
    }
}

// A node that hands its colour and opacity down. Both cascade flags are on before the values are
// set, so children added later meet a node that is ready to tint.
Node* cascadingNode(const Color3B& color, std::uint8_t opacity)
{
    Node* node = Node::create();
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    node->setColor(color);
    node->setOpacity(opacity);
    return node;
}

// The button under a cascading node at green and opacity 200 takes, through
// give, a part that a cascading node at red and opacity 100 holds; then a
// child is attached to the node above the button.
void givenWhileHeld(ControlButton* button, Node* part, void (*give)(ControlButton*, Node*))
{
    // The button is tinted when it is attached here, before it knows the part. The part must
    // therefore get its tint from the giving or from the later attach.
    Node* above = cascadingNode(Color3B(0, 255, 0), 200);
    above->addChild(button);
    Node* holder = cascadingNode(Color3B(255, 0, 0), 100);
    // The part takes red at 100 from the holder first, which is what the button's values have to
    // replace.
    holder->addChild(part);
    give(button, part);
    above->addChild(Node::create());
}

TEST_F(ControlButtonTest, APartInAnotherTreeGetsWhatAWholeCascadeAboveTheButtonGivesIt)
{
    // Each case ends with an attach above the button, after which the part,
    // sitting in another tree, shows what a whole cascade of the node
    // attached to would give it.
    struct Case {
        const char* name;
        // Builds the trees around a fresh button, ends with the attach and returns the part to
        // look at.
        Node* (*partAfterAttach)(ControlButton* button);
        Color3B color;
        std::uint8_t opacity;
    };
    const Case cases[] = {
        {"a background given to the button after the button was tinted",
         [](ControlButton* button) -> Node* {
             ui::Scale9Sprite* part = ui::Scale9Sprite::create();
             givenWhileHeld(button, part, [](ControlButton* b, Node* p) {
                 // The shared helper passes parts as plain nodes, so the sprite type is restored
                 // here; the part was created as one a few lines above.
                 b->setBackgroundSpriteForState(static_cast<ui::Scale9Sprite*>(p), State::HIGHLIGHTED);
             });
             return part;
         },
         Color3B(0, 255, 0), 200},
        {"a title given to the button after the button was tinted",
         [](ControlButton* button) -> Node* {
             Node* part = FixedLabel::create("part");
             givenWhileHeld(button, part,
                            [](ControlButton* b, Node* p) { b->setTitleLabelForState(p, State::HIGHLIGHTED); });
             return part;
         },
         Color3B(0, 255, 0), 200},
        {"a part let go by the button's removal of all its children after the button was tinted",
         [](ControlButton* button) -> Node* {
             // Tinted at creation, so the button and its part are green at 200 before the part is
             // moved away.
             Node* above = cascadingNode(Color3B(0, 255, 0), 200);
             above->addChild(button);
             Node* holder = cascadingNode(Color3B(255, 0, 0), 100);
             Node* part = button->getBackgroundSpriteForState(State::NORMAL);
             button->removeAllChildren(); // the tables keep the parts
             holder->addChild(part);
             // This attach comes after the holder has made the part red. The cascade must reach
             // the button and go on through its table to the part, though the part is no longer a
             // child.
             above->addChild(Node::create());
             return part;
         },
         Color3B(0, 255, 0), 200},
        {"a part taken from the button after the button was tinted",
         [](ControlButton* button) -> Node* {
             Node* above = cascadingNode(Color3B(0, 255, 0), 200);
             above->addChild(button);
             Node* holder = cascadingNode(Color3B(255, 0, 0), 100);
             Node* part = button->getBackgroundSpriteForState(State::NORMAL);
             // The part leaves by its own call this time, not by the button clearing its children;
             // both routes must leave the button's table able to reach it.
             part->removeFromParent();
             holder->addChild(part);
             above->addChild(Node::create());
             return part;
         },
         Color3B(0, 255, 0), 200},
        {"the part's holder tinted after the button tinted the part",
         [](ControlButton* button) -> Node* {
             // White at 255 changes nothing, so the button gets its tint only after the part has
             // moved to the holder.
             Node* above = cascadingNode(Color3B::WHITE, 255);
             above->addChild(button);
             Node* holder = cascadingNode(Color3B(255, 0, 0), 100);
             Node* part = button->getBackgroundSpriteForState(State::NORMAL);
             part->removeFromParent();
             holder->addChild(part);
             above->setColor(Color3B(0, 255, 0));
             above->setOpacity(200);
             // The holder now has the latest word and the part is blue, until the attach above the
             // button sends green at 200 once more.
             holder->setColor(Color3B(0, 0, 255));
             above->addChild(Node::create());
             return part;
         },
         Color3B(0, 255, 0), 200},
        {"the button attached to a node whose protected child holds its part",
         [](ControlButton* button) -> Node* {
             // The whole cascade reaches the button first, then the
             // protected holder, whose value the part keeps.
             ProtectedNode* above = ProtectedNode::create();
             above->setCascadeColorEnabled(true);
             above->setCascadeOpacityEnabled(true);
             // The holder multiplies what it gets from this node: yellow by red leaves (255, 0,
             // 0), and opacity 200 * 100 / 255 = 78.4 is cut to 78.
             above->setColor(Color3B(255, 255, 0));
             above->setOpacity(200);
             Node* holder = cascadingNode(Color3B(255, 0, 0), 100);
             above->addProtectedChild(holder);
             Node* part = button->getBackgroundSpriteForState(State::NORMAL);
             part->removeFromParent();
             holder->addChild(part);
             // The attach under test is that of the button itself, so no extra child is added in
             // this case.
             above->addChild(button);
             return part;
         },
         Color3B(255, 0, 0), 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, as every one of them rearranges its parts and parents.
        Node* part = c.partAfterAttach(makeButton());
        EXPECT_EQ(part->getDisplayedColor(), c.color);
        EXPECT_EQ(part->getDisplayedOpacity(), c.opacity);
    }
}

// A part that is the button itself, or a node the button ends up under, is
// no part the button can tint: tinting it would reach the button again. The
// button leaves such a part to its own tree, and its tints end.
TEST_F(ControlButtonTest, APartThatHoldsTheButtonIsNotTintedByIt)
{
    // The colour given to the button; anything red on the holder would have leaked from it.
    const Color3B red(255, 0, 0);
    struct Case {
        const char* name;
        // Makes the button's title a node that holds the button, and returns it.
        Node* (*holderAsPart)(ControlButton* button, Node* root);
    };
    // The three cases differ in when the loop arises: the part is the button, already holds the
    // button when given, or comes to hold it afterwards.
    const Case cases[] = {
        {"the button itself",
         [](ControlButton* button, Node*) -> Node* {
             // The table entry points back at its own button, so a tint that followed it would
             // call itself without end.
             button->setTitleLabelForState(button, State::HIGHLIGHTED);
             return button;
         }},
        {"its parent",
         [](ControlButton* button, Node* root) -> Node* {
             button->setTitleLabelForState(root, State::HIGHLIGHTED);
             return root;
         }},
        {"a part it was given, that it was then put under",
         [](ControlButton* button, Node* root) -> Node* {
             Node* part = FixedLabel::create("part");
             button->setTitleLabelForState(part, State::HIGHLIGHTED);
             // The parent may hold the last reference, so the button needs one of its own between
             // leaving the root and joining the part.
             button->retain();
             button->removeFromParent();
             // A node can have one parent at a time, so the part leaves its present one before the
             // root takes it.
             part->removeFromParent();
             root->addChild(part);
             part->addChild(button);
             button->release();
             // Without these flags the part would not pass the root's values on to the button
             // below it.
             part->setCascadeColorEnabled(true);
             part->setCascadeOpacityEnabled(true);
             return part;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        root->setCascadeColorEnabled(true);
        root->setCascadeOpacityEnabled(true);
        ControlButton* button = makeButton();
        root->addChild(button);
        Node* holder = c.holderAsPart(button, root);
        // Read before the button is tinted, to show that the button's setters don't write to the
        // holder's own values either.
        const Color3B holderColor = holder->getColor();
        const std::uint8_t holderOpacity = holder->getOpacity();
        button->setColor(red);
        button->setOpacity(100);
        // When the part is the button itself its values are meant to change, so there is nothing
        // to compare.
        if (holder != button) {
            EXPECT_EQ(holder->getColor(), holderColor);
            EXPECT_EQ(holder->getOpacity(), holderOpacity);
        }
        // The holder shows what its own tree gives it, whatever the button
        // is given.
        root->setColor(Color3B(0, 255, 0));
        root->setOpacity(200);
        // Given after the root's tint, so a value that leaked upwards would replace the green at
        // 200 and be caught below.
        button->updateDisplayedColor(red);
        button->updateDisplayedOpacity(100);
        if (holder != button) {
            EXPECT_EQ(holder->getDisplayedColor(), Color3B(0, 255, 0));
            EXPECT_EQ(holder->getDisplayedOpacity(), 200);
        }
        // Leaving out the part must not cost the button its own tint.
        EXPECT_EQ(button->getDisplayedColor(), red);
        // The table holds its part and the part the button: let go of it.
        button->setTitleLabelForState(nullptr, State::HIGHLIGHTED);
    }
}

// A part that holds its button through nodes between them is left out of
// the button's tints. A removal between the two ends the holding: the next
// attach to the button's cascading holder tints the part as a whole
// cascade of the holder does.
TEST_F(ControlButtonTest, APartLetGoByARemovalBetweenItAndItsButtonTakesTheButtonsTint)
{
    const Color3B red(255, 0, 0);
    struct Case {
        const char* name;
        void (*remove)(Node* between, Node* holder);
    };
    // The same link is cut from above, from below and by clearing all children, since each goes
    // through a different call.
    const Case cases[] = {
        {"the node between drops the button's holder",
         [](Node* between, Node* holder) { between->removeChild(holder); }},
        {"the button's holder leaves the node between", [](Node*, Node* holder) { holder->removeFromParent(); }},
        {"the node between drops all its children", [](Node* between, Node*) { between->removeAllChildren(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain runs part, between, holder, button. The cut comes two levels above the button,
        // so the button's own parent never changes.
        Node* part = Node::create();
        Node* between = Node::create();
        Node* holder = Node::create();
        ControlButton* button = makeButton();
        part->addChild(between);
        between->addChild(holder);
        holder->addChild(button);
        // At this moment the part is an ancestor of the button, so it goes into the table but is
        // left out of the tints.
        button->setTitleLabelForState(part, State::HIGHLIGHTED);
        holder->setCascadeColorEnabled(true);
        holder->setCascadeOpacityEnabled(true);
        holder->setColor(red);
        holder->setOpacity(100);
        // The holder's red has reached the button by now; the part staying white at 255 proves
        // that it was skipped.
        ASSERT_EQ(part->getDisplayedColor(), Color3B::WHITE);
        ASSERT_EQ(part->getDisplayedOpacity(), 255);
        c.remove(between, holder);
        // The cut alone need not repaint the part. This attach makes the holder cascade again, and
        // the button now passes the values on.
        holder->addChild(Node::create());
        EXPECT_EQ(part->getDisplayedColor(), red);
        EXPECT_EQ(part->getDisplayedOpacity(), 100);
        // Clears the table's hold on the part before the next case builds its own chain.
        button->setTitleLabelForState(nullptr, State::HIGHLIGHTED);
    }
}

TEST_F(ControlButtonTest, CreatorsFailWithoutTheirParts)
{
    // Either part missing is enough to fail; the creator puts no default in its place.
    EXPECT_EQ(ControlButton::create(nullptr, ui::Scale9Sprite::create()), nullptr);
    EXPECT_EQ(ControlButton::create(FixedLabel::create("x"), nullptr), nullptr);
    // A node that is no label cannot be a title.
    EXPECT_EQ(ControlButton::create(Node::create(), ui::Scale9Sprite::create()), nullptr);
    // With no arguments the button supplies its own parts, so this form succeeds where a null
    // argument fails.
    ControlButton* plain = ControlButton::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleForState(State::NORMAL), "");
    EXPECT_TRUE(plain->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(plain->getScaleRatio(), 1.1f);
    // These defaults are the margins behind the 116 by 24 size used in the other tests: 2 above
    // and below, 8 on either side.
    EXPECT_EQ(plain->getVerticalMargin(), 2);
    EXPECT_EQ(plain->getHorizontalOrigin(), 8);
}

} // namespace
} // namespace e2d
