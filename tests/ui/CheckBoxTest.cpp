// The check box: the order of its own report against the touch and click
// callbacks, releases away from the box, changeSelected, the shared
// callbacks of a clone, the factory, and the cross drawn after a tap.

#include "ui/SolidImageFixture.h"

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/widgets/CheckBox.h"

namespace e2d {
namespace {

using ui::CheckBox;

// A red box of 30 points with a green cross of 10, so pixels in the box show whether the cross is
// drawn. The callbacks fill one shared list, which lets a test compare their order as a single
// string.
class CheckBoxTest : public test::SolidImageFixture {
protected:
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // The base may have skipped the test; its return does not end this function.
        if (IsSkipped())
            return;
        writeSolid("box.png", 30, 30, 0xFF0000FFu);
        writeSolid("cross.png", 10, 10, 0x00FF00FFu);
        runScene();
    }

    // Every callback of the box writes one word to events.
    void listen(CheckBox* box)
    {
        box->addEventListener([this](Ref* sender, CheckBox::EventType type) {
            auto* b = static_cast<CheckBox*>(sender);
            // Reads the state inside the callback, so the word also shows that the box has changed
            // before it reports: "selected(on)", not "selected(off)".
            events.push_back(std::string(type == CheckBox::EventType::SELECTED ? "selected" : "unselected") +
                             (b->isSelected() ? "(on)" : "(off)"));
        });
        box->addStudioEventListener([this](Ref*, int type) { events.push_back("studio" + std::to_string(type)); });
        box->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            // Indexed by the event's value, so the order must be began, moved, ended, cancelled,
            // from 0 to 3. A further event type would need its own letter here.
            static const char* const names[] = {"B", "M", "E", "C"};
            events.push_back(names[static_cast<int>(type)]);
        });
        box->addClickEventListener([this](Ref*) { events.push_back("click"); });
    }

    // Returns the words since the last call, separated by single spaces, and empties the list, so
    // each check sees only its own step.
    std::string joined()
    {
        std::string out;
        for (const std::string& word : events)
            out += (out.empty() ? "" : " ") + word;
        events.clear();
        return out;
    }

    std::vector<std::string> events;
};

TEST_F(CheckBoxTest, CreatorsAndFactory)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDescription(), "CheckBox");
    EXPECT_EQ(box->getBackNormalFile().file, "box.png");
    EXPECT_EQ(box->getCrossNormalFile().file, "cross.png");
    EXPECT_EQ(box->getBackPressedFile().file, "");
    // The box image gives the size, not the smaller cross.
    EXPECT_EQ(box->getContentSize(), Size(30, 30));
    EXPECT_FALSE(box->isSelected());
    auto* made = dynamic_cast<CheckBox*>(ObjectFactory::getInstance()->createObject("CheckBox"));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isSelected());
}

TEST_F(CheckBoxTest, TouchEventOrder)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    listen(box);
    placed(box);
    struct Step {
        const char* name;
        // The box spans x from 113 to 143, so a release at 200 is well outside.
        float moveToX; // where the finger is released; 128 is on the box
        const char* expected;
        bool selectedAfter;
    };
    // The steps share one box and each starts from the state the previous one left. The studio
    // callback gets 0 for selected and 1 for unselected.
    const Step steps[] = {
        {"tap selects, before ENDED and click", 128, "B selected(on) studio0 E click", true},
        {"second tap unselects", 128, "B unselected(off) studio1 E click", false},
        {"released off the box: no report", 200, "B M C", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        touchBegan(128, 128);
        // A plain tap sends no move, which is why its expected string has no M.
        if (step.moveToX != 128)
            touchMoved(step.moveToX, 128);
        touchEnded(step.moveToX, 128);
        EXPECT_EQ(joined(), step.expected);
        EXPECT_EQ(box->isSelected(), step.selectedAfter);
    }

    // A cancelled touch reports nothing either.
    touchBegan(128, 128);
    touchCancelled(128, 128);
    EXPECT_EQ(joined(), "B C");
    EXPECT_FALSE(box->isSelected());
}

TEST_F(CheckBoxTest, ChangeSelectedReportsAndSetSelectedDoesNot)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    listen(box);
    // Selecting without a report makes the first changeSelected below an unselect. Neither call
    // sends touch or click words, although those callbacks are set too.
    box->setSelected(true);
    EXPECT_EQ(joined(), "");
    box->changeSelected();
    EXPECT_EQ(joined(), "unselected(off) studio1");
    box->changeSelected();
    EXPECT_EQ(joined(), "selected(on) studio0");

    // Null removes a callback. The state must still flip: the box was on after the second change
    // and is off after this one.
    box->addEventListener(nullptr);
    box->addStudioEventListener(nullptr);
    box->changeSelected();
    EXPECT_EQ(joined(), "") << "cleared callbacks";
    EXPECT_FALSE(box->isSelected());
}

TEST_F(CheckBoxTest, CloneSharesTheCallbacks)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    box->retain(); // outlives the frames below
    Ref* sender = nullptr;
    // The clone's callback writes to this same local variable, so the tap has to happen while the
    // test function is still running.
    box->addEventListener([&sender](Ref* s, CheckBox::EventType) { sender = s; });
    // Set before cloning, to show that the state is copied along with the callbacks.
    box->setSelected(true);
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(copy->getContentSize(), Size(30, 30));
    placed(copy);
    tap(128, 128);
    // The shared callback must receive the box that was tapped, not the one it was first set on.
    EXPECT_EQ(sender, copy);
    EXPECT_FALSE(copy->isSelected());
    EXPECT_TRUE(box->isSelected()) << "the model keeps its own state";
    box->release();
}

TEST_F(CheckBoxTest, ACallbackMayRemoveTheBox)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    // The report comes before ENDED and click, so the box is taken out of the scene while its
    // touch is still being handled.
    box->addEventListener([](Ref* sender, CheckBox::EventType) { static_cast<CheckBox*>(sender)->removeFromParent(); });
    placed(box);
    const auto before = scene->getChildrenCount();
    tap(128, 128);
    // Checks the scene rather than the box, which may be gone once its parent has let go of it.
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

TEST_F(CheckBoxTest, DrawnCrossFollowsTheTaps)
{
    CheckBox* box = CheckBox::create("box.png", "cross.png");
    ASSERT_NE(box, nullptr);
    placed(box);
    EXPECT_EQ(colourAt(128, 128), 0xFF0000FFu);
    tap(128, 128);
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), 0x00FF00FFu);
    // Ten points right of the centre is past the cross, which ends at 133, but still within the
    // box, which ends at 143.
    EXPECT_EQ(colourAt(138, 128), 0xFF0000FFu);
    tap(128, 128);
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), 0xFF0000FFu);
}

} // namespace
} // namespace e2d
