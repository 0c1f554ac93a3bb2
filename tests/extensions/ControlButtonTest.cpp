// The push button: sizing around the title, per-state titles with their
// fallback, the events of touch sequences and the zoom on press.

#include "extensions/ExtensionsFixture.h"

#include "2d/text/LabelProtocol.h"
#include "extensions/ControlButton.h"
#include "ui/core/Scale9Sprite.h"

namespace e2d {
namespace {

using extension::Control;
using extension::ControlButton;
using State = Control::State;
using Ev = Control::EventType;

// A title of a fixed size that remembers its text.
class FixedLabel : public Node, public LabelProtocol {
public:
    static FixedLabel* create(const std::string& text, const Size& size = Size(100, 20))
    {
        auto* label = new FixedLabel();
        label->_text = text;
        label->setContentSize(size);
        label->autorelease();
        return label;
    }
    void setString(const std::string& text) override { _text = text; }
    const std::string& getString() const override { return _text; }

private:
    std::string _text;
};

class ControlButtonTest : public test::ExtensionsFixture {
protected:
    ControlButton* makeButton(const std::string& title = "Go")
    {
        ControlButton* button = ControlButton::create(FixedLabel::create(title), ui::Scale9Sprite::create());
        EXPECT_NE(button, nullptr);
        return button;
    }
    static std::string titleShown(ControlButton* button)
    {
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
             b->getBackgroundSprite()->setPreferredSize(Size(150, 0));
             b->setAdjustBackgroundImage(false);
         },
         Size(150, 20)},
    };
    for (const Case& c : cases) {
        ControlButton* button = makeButton();
        c.arrange(button);
        EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), c.background) << c.label;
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
    EXPECT_EQ(button->getTitleForState(State::HIGHLIGHTED), "Go");
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "Go");
    button->setTitleForState("Hi", State::HIGHLIGHTED);
    button->setTitleColorForState(Color3B(255, 0, 0), State::HIGHLIGHTED);

    button->setHighlighted(true);
    EXPECT_EQ(titleShown(button), "Hi");
    EXPECT_EQ(button->getCurrentTitle(), "Hi");
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B(255, 0, 0));
    button->setTitleForState("", State::HIGHLIGHTED); // removes the entry
    EXPECT_EQ(titleShown(button), "Go");
    button->setHighlighted(false);
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B::WHITE);

    // A label of its own for the disabled state replaces the shown one.
    FixedLabel* disabled = FixedLabel::create("Off", Size(60, 10));
    button->setTitleLabelForState(disabled, State::DISABLED);
    EXPECT_FALSE(disabled->isVisible());
    button->setEnabled(false);
    EXPECT_EQ(button->getTitleLabel(), disabled);
    EXPECT_EQ(disabled->getString(), "Go"); // the disabled state has no title of its own
    EXPECT_EQ(button->getContentSize(), Size(76, 14));
    EXPECT_FALSE(button->getTitleLabelForState(State::NORMAL)->isVisible());
    button->setEnabled(true);
    EXPECT_EQ(button->getContentSize(), Size(116, 24));
    EXPECT_EQ(button->getTitleLabelForState(State::SELECTED), button->getTitleLabelForState(State::NORMAL));
}

TEST_F(ControlButtonTest, TouchSequencesSendTheDragAndUpEvents)
{
    struct Step {
        char phase;
        float x, y;
    };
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
        EXPECT_FALSE(button->isPushed()) << c.label;
        EXPECT_FALSE(button->isHighlighted()) << c.label;
        EXPECT_EQ(button->getState(), State::NORMAL) << c.label;
        button->removeFromParent();
    }
}

TEST_F(ControlButtonTest, RefusesTouchesWhenDisabledOrHidden)
{
    struct Case {
        const char* label;
        void (*arrange)(Node* holder, ControlButton*);
    };
    const Case cases[] = {
        {"disabled", [](Node*, ControlButton* b) { b->setEnabled(false); }},
        {"invisible", [](Node*, ControlButton* b) { b->setVisible(false); }},
        {"invisible ancestor", [](Node* h, ControlButton*) { h->setVisible(false); }},
    };
    runScene();
    for (const Case& c : cases) {
        Node* holder = Node::create();
        scene->addChild(holder);
        ControlButton* button = makeButton();
        button->setPosition(Vec2(128, 128));
        holder->addChild(button);
        c.arrange(holder, button);
        test::EventRecorder recorder;
        recorder.listen(button);
        touchBegan(128, 128);
        touchEnded(128, 128);
        EXPECT_EQ(recorder.joined(), "") << c.label;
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
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    touchEnded(128, 128);
    step(1, 0.0f);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

    // Selected: highlighting scales to 1.
    button->setSelected(true);
    button->setHighlighted(true);
    step(1, 0.0f);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(button->getNumberOfRunningActionsByTag(ControlButton::kZoomActionTag), 0u);

    button->setSelected(false);
    button->setZoomOnTouchDown(false);
    button->setHighlighted(true);
    step(2, 0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, CreatorsFailWithoutTheirParts)
{
    EXPECT_EQ(ControlButton::create(nullptr, ui::Scale9Sprite::create()), nullptr);
    EXPECT_EQ(ControlButton::create(FixedLabel::create("x"), nullptr), nullptr);
    // A node that is no label cannot be a title.
    EXPECT_EQ(ControlButton::create(Node::create(), ui::Scale9Sprite::create()), nullptr);
    ControlButton* plain = ControlButton::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleForState(State::NORMAL), "");
    EXPECT_TRUE(plain->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(plain->getScaleRatio(), 1.1f);
    EXPECT_EQ(plain->getVerticalMargin(), 2);
    EXPECT_EQ(plain->getHorizontalOrigin(), 8);
}

} // namespace
} // namespace e2d
