// Radio buttons and their group: the silent first selection, the report
// order of a touch that switches the selection, the group operations with
// and without reports, removals, refused indexes, buttons that outlive
// their group, clones, and the crosses drawn after touches.

#include "ui/SolidImageFixture.h"

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/widgets/RadioButton.h"
#include "ui/widgets/RadioButtonGroup.h"

namespace e2d {
namespace {

using ui::RadioButton;
using ui::RadioButtonGroup;

// The tests turn callbacks into short words in one shared list and compare the joined text, so
// both the set of reports and their order are fixed. makeGroup() puts three buttons in a row at
// these x positions and lists them in a group, whose first entry becomes selected. Touches or
// group calls then change the selection, and joined() returns the words gathered since the last
// check and empties the list. The buttons are children of the scene and not of the group, which
// lets tests remove the group while they live on.
constexpr float kButtonX[] = {60, 128, 196};

class RadioButtonTest : public test::SolidImageFixture {
protected:
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        if (IsSkipped())
            return;
        // The green mark is smaller than the red dot, so the pixel at a button's centre tells its
        // state: green when selected, red when not.
        writeSolid("dot.png", 30, 30, 0xFF0000FFu);
        writeSolid("mark.png", 10, 10, 0x00FF00FFu);
        runScene();
    }

    // Three listening buttons in a listening group, all in the scene.
    RadioButtonGroup* makeGroup()
    {
        RadioButtonGroup* group = RadioButtonGroup::create();
        // A report reads as name, index and event type, so "group:1@1/0" means button 1 at index 1
        // with type 0.
        group->addEventListener([this](RadioButton* button, int index, RadioButtonGroup::EventType type) {
            events.push_back("group:" + nameOf(button) + "@" + std::to_string(index) + "/" +
                             std::to_string(static_cast<int>(type)));
        });
        group->addStudioEventListener([this](Ref*, int code) { events.push_back("gstudio" + std::to_string(code)); });
        scene->addChild(group);
        for (int i = 0; i < 3; ++i) {
            RadioButton* button = RadioButton::create("dot.png", "mark.png");
            button->setName(std::to_string(i));
            button->setPosition(Vec2(kButtonX[i], 128));
            // Listening starts before the button joins the group, so any report made by the
            // automatic first selection would be recorded.
            listen(button);
            scene->addChild(button);
            // These are plain pointers that keep nothing alive. They are good only while the
            // buttons stay in the scene.
            buttons.push_back(button);
            group->addRadioButton(button);
        }
        return group;
    }

    void listen(RadioButton* button)
    {
        button->addEventListener([this](RadioButton* b, RadioButton::EventType type) {
            events.push_back(nameOf(b) + (type == RadioButton::EventType::SELECTED ? ":selected" : ":unselected"));
        });
        button->addTouchEventListener([this, button](Ref*, ui::Widget::TouchEventType type) {
            // The event type is used directly as the index, so the letters must stay in the order
            // of the enum values.
            static const char* const names[] = {"B", "M", "E", "C"};
            events.push_back(nameOf(button) + ":" + names[static_cast<int>(type)]);
        });
        button->addClickEventListener([this, button](Ref*) { events.push_back(nameOf(button) + ":click"); });
    }

    // The group may report that no button is selected, and it then passes null.
    static std::string nameOf(RadioButton* button) { return button ? button->getName() : "null"; }

    std::string joined()
    {
        std::string out;
        for (const std::string& word : events)
            out += (out.empty() ? "" : " ") + word;
        // Clearing here makes each check cover only what happened since the previous one.
        events.clear();
        return out;
    }

    void tapButton(int i) { tap(kButtonX[i], 128); }

    std::vector<std::string> events;
    std::vector<RadioButton*> buttons;
};

TEST_F(RadioButtonTest, AddingSelectsTheFirstButtonSilently)
{
    RadioButtonGroup* group = makeGroup();
    // Button 0 is selected by now, yet neither it nor the group has said so.
    EXPECT_EQ(joined(), "");
    EXPECT_EQ(group->getNumberOfRadioButtons(), 3);
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);
    EXPECT_TRUE(buttons[0]->isSelected());
    EXPECT_FALSE(buttons[1]->isSelected());
    EXPECT_EQ(group->getRadioButtonByIndex(2), buttons[2]);
    EXPECT_EQ(group->getRadioButtonByIndex(3), nullptr);
    EXPECT_EQ(group->getRadioButtonByIndex(-1), nullptr);
    EXPECT_EQ(group->getDescription(), "RadioButtonGroup");
    EXPECT_EQ(buttons[0]->getDescription(), "RadioButton");
    EXPECT_NE(dynamic_cast<RadioButton*>(ObjectFactory::getInstance()->createObject("RadioButton")), nullptr);
    group->addRadioButton(nullptr);
    EXPECT_EQ(group->getNumberOfRadioButtons(), 3);
}

TEST_F(RadioButtonTest, TouchSwitchesTheSelectionInOrder)
{
    RadioButtonGroup* group = makeGroup();
    tapButton(1);
    // The touch and click callbacks come first, then the new button reports, then the old one, and
    // the group comes last. A listener on the new button thus runs before the old button's report.
    EXPECT_EQ(joined(), "1:B 1:E 1:click 1:selected 0:unselected group:1@1/0 gstudio0");
    EXPECT_EQ(group->getSelectedButtonIndex(), 1);
    EXPECT_FALSE(buttons[0]->isSelected());
    EXPECT_TRUE(buttons[1]->isSelected());

    tapButton(1);
    EXPECT_EQ(joined(), "1:B 1:E 1:click") << "the selected button again reports nothing";
    EXPECT_TRUE(buttons[1]->isSelected()) << "a touch never unselects";

    // Released away from the button: no selection.
    touchBegan(kButtonX[2], 128);
    // The button reaches 15 above its centre at 128, so a finger at 200 is well outside. The
    // release then counts as cancelled and no click follows.
    touchMoved(kButtonX[2], 200);
    touchEnded(kButtonX[2], 200);
    EXPECT_EQ(joined(), "2:B 2:M 2:C");
    EXPECT_EQ(group->getSelectedButtonIndex(), 1);
}

TEST_F(RadioButtonTest, GroupOperations)
{
    struct Case {
        const char* name;
        bool allowNoSelection;
        std::function<void(RadioButtonGroup*, std::vector<RadioButton*>&)> run;
        const char* expected;
        int selectedAfter;
    };
    // Each case starts with button 0 selected. Choosing button 2 from code never yields
    // "2:selected", unlike a touch, while the button that loses the selection reports in both
    // forms. The "without event" calls silence only the group. An index of -1 stands for no
    // selection.
    const Case cases[] = {
        {"select without event still unselects the old button", false,
         [](RadioButtonGroup* g, auto&) { g->setSelectedButtonWithoutEvent(2); }, "0:unselected", 2},
        {"select with event", false, [](RadioButtonGroup* g, auto&) { g->setSelectedButton(2); },
         "0:unselected group:2@2/0 gstudio0", 2},
        {"select the selected one: only the group report", false,
         [](RadioButtonGroup* g, auto& b) { g->setSelectedButton(b[0]); }, "group:0@0/0 gstudio0", 0},
        {"null without empty selection changes nothing", false,
         [](RadioButtonGroup* g, auto&) { g->setSelectedButtonWithoutEvent(nullptr); }, "", 0},
        {"null with empty selection allowed", true, [](RadioButtonGroup* g, auto&) { g->setSelectedButton(nullptr); },
         "0:unselected group:null@-1/0 gstudio0", -1},
        {"removing the selected button selects the new first silently", false,
         [](RadioButtonGroup* g, auto& b) { g->removeRadioButton(b[0]); }, "0:unselected", 0},
        {"removing with empty selection allowed", true,
         [](RadioButtonGroup* g, auto& b) { g->removeRadioButton(b[0]); }, "0:unselected", -1},
        {"removing an unselected button", false, [](RadioButtonGroup* g, auto& b) { g->removeRadioButton(b[2]); }, "",
         0},
        {"removing every button", false, [](RadioButtonGroup* g, auto&) { g->removeAllRadioButtons(); },
         "0:unselected 1:unselected 2:unselected", -1},
        {"disallowing empty selection selects the first with a report", true,
         [](RadioButtonGroup* g, auto&) {
             // This step gives "0:unselected" and no group report. The group report in the
             // expected text comes from the next call, which has to fill the empty selection.
             g->setSelectedButtonWithoutEvent(nullptr);
             g->setAllowedNoSelection(false);
         },
         "0:unselected group:0@0/0 gstudio0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // The buttons of the previous case have left the scene, so their pointers must go before
        // makeGroup() adds the new ones.
        buttons.clear();
        RadioButtonGroup* group = makeGroup();
        // Set only after the group is filled, so button 0 is selected even in the cases that allow
        // an empty selection.
        group->setAllowedNoSelection(c.allowNoSelection);
        events.clear();
        c.run(group, buttons);
        EXPECT_EQ(joined(), c.expected);
        EXPECT_EQ(group->getSelectedButtonIndex(), c.selectedAfter);
        int selected = 0;
        // All three buttons are counted, even those a case removed from the group, so a removed
        // button that stayed selected would show up here.
        for (RadioButton* button : buttons)
            selected += button->isSelected();
        EXPECT_EQ(selected, c.selectedAfter < 0 ? 0 : 1) << "never two selected";
    }
}

TEST_F(RadioButtonTest, UnlistedButtonsAndBadIndexesAreIgnored)
{
    RadioButtonGroup* group = makeGroup();
    RadioButton* stranger = RadioButton::create("dot.png", "mark.png");
    ASSERT_NE(stranger, nullptr);
    // Both calls with the unlisted button come before the recording starts. The two log lines
    // expected below belong to the two bad indexes alone.
    group->setSelectedButtonWithoutEvent(stranger);
    group->removeRadioButton(stranger);
    recordLog();
    group->setSelectedButton(7);
    group->setSelectedButtonWithoutEvent(-1);
    stopRecording();
    EXPECT_EQ(logCapture->size(), 2u);
    EXPECT_EQ(joined(), "");
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);
    EXPECT_FALSE(stranger->isSelected());
}

TEST_F(RadioButtonTest, ButtonsOutliveTheirGroup)
{
    RadioButtonGroup* group = makeGroup();
    RadioButton* copy = dynamic_cast<RadioButton*>(buttons[2]->clone());
    ASSERT_NE(copy, nullptr);
    // Well below the row at 128, so a tap here reaches the clone and none of the listed buttons.
    copy->setPosition(Vec2(128, 60));
    scene->addChild(copy);

    // The clone is not listed but reports to the model's group.
    tap(128, 60);
    // The clone carries over the name and callbacks of button 2. It takes the selection from
    // button 0 although the group does not list it, and so its index is reported as -1.
    EXPECT_EQ(joined(), "2:B 2:E 2:click 2:selected 0:unselected group:2@-1/0 gstudio0");
    EXPECT_EQ(group->getNumberOfRadioButtons(), 3);

    group->removeFromParent();
    runFrames(1); // the autorelease pool lets go of the group
    tapButton(1);
    // The clone was selected too, but with the group gone nothing links the buttons, so it is not
    // unselected and both stay on.
    EXPECT_EQ(joined(), "1:B 1:E 1:click 1:selected") << "no group any more";
    tap(128, 60);
    EXPECT_EQ(joined(), "2:B 2:E 2:click") << "the clone was already selected";
}

TEST_F(RadioButtonTest, GroupCloneListsTheSameButtons)
{
    RadioButtonGroup* group = makeGroup();
    group->setAllowedNoSelection(true);
    group->setSelectedButtonWithoutEvent(1);
    auto* copy = dynamic_cast<RadioButtonGroup*>(group->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNumberOfRadioButtons(), 3);
    // The very same button objects, not copies, so from here on two groups act on one set of
    // buttons.
    EXPECT_EQ(copy->getRadioButtonByIndex(0), buttons[0]);
    EXPECT_EQ(copy->getSelectedButtonIndex(), 1);
    EXPECT_TRUE(copy->isAllowedNoSelection());
    // Selecting button 1 above left "0:unselected" in the list, which is not part of this check.
    events.clear();
    copy->setSelectedButton(2);
    EXPECT_EQ(joined(), "1:unselected group:2@2/0 gstudio0") << "the model's callbacks";
    // The button states are shared but each group keeps its own index. The model still names
    // button 1 although the copy has just unselected it.
    EXPECT_EQ(group->getSelectedButtonIndex(), 1) << "the model's own selection is its own";
}

TEST_F(RadioButtonTest, DrawnMarksFollowTheSelection)
{
    makeGroup();
    // Pixels are read from the last drawn frame, so one has to run after each change of selection.
    runFrames(1);
    EXPECT_EQ(colourAt(60, 128), 0x00FF00FFu);
    EXPECT_EQ(colourAt(128, 128), 0xFF0000FFu);
    tapButton(1);
    runFrames(1);
    EXPECT_EQ(colourAt(60, 128), 0xFF0000FFu);
    EXPECT_EQ(colourAt(128, 128), 0x00FF00FFu);
    EXPECT_EQ(colourAt(196, 128), 0xFF0000FFu);
}

} // namespace
} // namespace e2d
