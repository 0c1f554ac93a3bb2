// The control base: target-action registration and dispatch by event bit,
// removal rules, the control script events, state and hit tests.

#include "extensions/ExtensionsFixture.h"

#include "base/ScriptEngineManager.h"
#include "base/events/Touch.h"
#include "extensions/Invocation.h"
#include "support/RecordingScriptEngine.h"

namespace e2d {
namespace {

using extension::Control;
using Ev = Control::EventType;
using test::RecordingScriptEngine;

// Fixture for the base control, which most tests use without a scene: they register targets, send
// event masks by hand and compare the text the targets logged. Only the hit test runs a scene,
// because it needs real positions. One test installs a script engine, which is global, so the
// teardown takes it away again after every test.
class ControlTest : public test::ExtensionsFixture {
protected:
    void TearDown() override
    {
        // The engine goes before the base teardown runs, so no later test creates its controls
        // under it.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        ExtensionsFixture::TearDown();
    }
};

// Writes "<name>:<event>" into a shared log.
class NamedTarget : public Ref {
public:
    // The log is borrowed and must outlive the target. Several targets write to the same one,
    // which makes the order between them visible.
    NamedTarget(const char* n, std::vector<std::string>* l) : name(n), log(l) {}
    // The colon marks this action and the plus sign marks second, so a log entry tells target,
    // action and event: "A+32" is A's second action run for event 32.
    void first(Ref*, Ev event) { log->push_back(name + ":" + std::to_string(static_cast<int>(event))); }
    void second(Ref*, Ev event) { log->push_back(name + "+" + std::to_string(static_cast<int>(event))); }

    std::string name;
    std::vector<std::string>* log;
};

// An empty log gives an empty string, which is what the cases without a reached target expect.
std::string joined(const std::vector<std::string>& log)
{
    std::string out;
    for (const auto& s : log)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST_F(ControlTest, EventsRunPerBitInAscendingOrderAndRegistrationOrder)
{
    std::vector<std::string> log;
    NamedTarget a("A", &log), b("B", &log);
    Control* control = Control::create();
    ASSERT_NE(control, nullptr);
    // B is registered before A for the same event, so registration order can't be confused with
    // the order of names or addresses.
    control->addTargetWithActionForControlEvents(&b, E2D_CONTROL_SELECTOR(NamedTarget::first), Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(&a, E2D_CONTROL_SELECTOR(NamedTarget::first),
                                                 Ev::VALUE_CHANGED | Ev::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&a, E2D_CONTROL_SELECTOR(NamedTarget::second), Ev::TOUCH_UP_INSIDE);

    struct Case {
        Ev mask;
        const char* expected;
    };
    // In the second case the mask is 1 + 32 + 256. Bits run from the lowest up, so A's second
    // action comes before the VALUE_CHANGED ones although it was registered last; within 256, B
    // keeps its place before A.
    const Case cases[] = {
        {Ev::VALUE_CHANGED, "B:256 A:256"},
        {Ev::TOUCH_DOWN | Ev::TOUCH_UP_INSIDE | Ev::VALUE_CHANGED, "A:1 A+32 B:256 A:256"},
        {Ev::DRAG_EXIT, ""},
        // Bits above the nine events are ignored.
        {static_cast<Ev>(1 << 9), ""},
    };
    for (const Case& c : cases) {
        log.clear();
        control->sendActionsForControlEvents(c.mask);
        EXPECT_EQ(joined(log), c.expected) << static_cast<int>(c.mask);
    }
    // Every invocation carries its own single event, target and action.
    const std::vector<extension::Invocation*> both = control->getInvocations(Ev::VALUE_CHANGED);
    // This stops the test when the size is wrong, since the checks below index the second element.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1]->getTarget(), &a);
    // A was registered with a mask of two events, which was split into one invocation per bit.
    EXPECT_EQ(both[1]->getControlEvent(), Ev::VALUE_CHANGED);
    EXPECT_TRUE(both[1]->getAction() == E2D_CONTROL_SELECTOR(NamedTarget::first));
}

TEST_F(ControlTest, RemovalMatchesTargetAndOrAction)
{
    struct Case {
        const char* label;
        bool byTarget;
        bool byAction;
        Ev events;
        const char* after; // what VALUE_CHANGED | TOUCH_DOWN then reaches
    };
    // With nothing removed the log reads "A:1 A+1 B:1 A:256 A:256 A+256 B:256", as in the last
    // case. Each other case takes entries out of it: the action-only removal, for example, drops
    // both A:256 and B:256 but keeps A+256, and leaves the TOUCH_DOWN entries because that event
    // wasn't in its mask.
    const Case cases[] = {
        {"target and action, once, removes both copies", true, true, Ev::VALUE_CHANGED, "A:1 A+1 B:1 A+256 B:256"},
        {"target only", true, false, Ev::VALUE_CHANGED | Ev::TOUCH_DOWN, "B:1 B:256"},
        {"action only", false, true, Ev::VALUE_CHANGED, "A:1 A+1 B:1 A+256"},
        {"neither empties only the given event", false, false, Ev::TOUCH_DOWN, "A:256 A:256 A+256 B:256"},
        {"nothing registered matches", true, true, Ev::DRAG_ENTER, "A:1 A+1 B:1 A:256 A:256 A+256 B:256"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        NamedTarget a("A", &log), b("B", &log);
        Control* control = Control::create();
        const Ev both = Ev::VALUE_CHANGED | Ev::TOUCH_DOWN;
        control->addTargetWithActionForControlEvents(&a, E2D_CONTROL_SELECTOR(NamedTarget::first), both);
        // The same pair a second time runs a second time (for VALUE_CHANGED).
        control->addTargetWithActionForControlEvents(&a, E2D_CONTROL_SELECTOR(NamedTarget::first), Ev::VALUE_CHANGED);
        control->addTargetWithActionForControlEvents(&a, E2D_CONTROL_SELECTOR(NamedTarget::second), both);
        control->addTargetWithActionForControlEvents(&b, E2D_CONTROL_SELECTOR(NamedTarget::first), both);

        // A null target or action matches anything, so passing null for both clears every
        // registration of the given events.
        control->removeTargetWithActionForControlEvents(
            c.byTarget ? &a : nullptr, c.byAction ? E2D_CONTROL_SELECTOR(NamedTarget::first) : nullptr, c.events);
        control->sendActionsForControlEvents(both);
        EXPECT_EQ(joined(log), c.after) << c.label;
    }
}

TEST_F(ControlTest, ScriptedControlsSendOneScriptEventPerBitWithTheWholeMask)
{
    // Whether a control sends script events is settled when it is created. This one exists before
    // the engine is set and stays silent afterwards, even with the engine running.
    Control* unscripted = Control::create();
    auto* engine = new RecordingScriptEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    Control* scripted = Control::create();

    unscripted->sendActionsForControlEvents(Ev::TOUCH_DOWN | Ev::TOUCH_UP_INSIDE);
    EXPECT_TRUE(engine->events(ScriptEventKind::CONTROL).empty());

    scripted->sendActionsForControlEvents(Ev::TOUCH_DOWN | Ev::TOUCH_UP_INSIDE);
    const auto events = engine->events(ScriptEventKind::CONTROL);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].object, scripted);
    EXPECT_EQ(events[1].object, scripted);
    // Each event carries the full mask, 1 + 32 = 33, not the bit it was sent for, so the two
    // events look alike.
    EXPECT_EQ(events[0].action, 33);
    EXPECT_EQ(events[1].action, 33);
}

TEST_F(ControlTest, StateFollowsEnabledAndLayoutRuns)
{
    // Counts layout requests through the needsLayout override, which the state setters call.
    class Counting : public Control {
    public:
        static Counting* make()
        {
            // The two-step creation leaves the object to the autorelease pool, so the test doesn't
            // release it.
            auto* c = new Counting();
            c->init();
            c->autorelease();
            return c;
        }
        void needsLayout() override { ++layouts; }
        int layouts = 0;
    };
    Counting* control = Counting::make();
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_TRUE(control->isTouchEnabled());
    // Creation may already have asked for layouts, so only the difference from here on is
    // compared.
    const int before = control->layouts;
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    control->setSelected(true);
    control->setHighlighted(true);
    // Two setEnabled calls, one setSelected and one setHighlighted each ask for one layout.
    EXPECT_EQ(control->layouts - before, 4);
    EXPECT_TRUE(control->isSelected() && control->isHighlighted());
}

TEST_F(ControlTest, TouchInsideUsesTheBoundingBoxWithEdgesAndVisibleParents)
{
    runScene();
    Node* holder = Node::create();
    holder->setPosition(Vec2(50, 50));
    scene->addChild(holder);
    Control* control = Control::create();
    control->setContentSize(Size(40, 20));
    control->setPosition(Vec2(10, 10)); // a layer ignores its anchor: box (60..100, 60..80) in the scene
    holder->addChild(control);

    struct Case {
        float x, y;
        bool inside;
    };
    // Points exactly on the corners (60, 60) and (100, 80) count as inside, while half a unit
    // beyond the left or top edge doesn't.
    for (const Case& c : {Case{60, 60, true}, Case{100, 80, true}, Case{80, 70, true}, Case{59.5f, 70, false},
                          Case{80, 80.5f, false}}) {
        Touch touch;
        // Touches are given with y running down from the top, so the scene's y has to be flipped
        // first.
        touch.setTouchInfo(0, c.x, flip(c.y));
        EXPECT_EQ(control->isTouchInside(&touch), c.inside) << c.x << "," << c.y;
    }
    Touch touch;
    touch.setTouchInfo(0, 70, flip(65));
    // The location is in the control's own space: (70, 65) less its corner (60, 60) is (10, 5).
    // The tolerance allows for float rounding in the conversions.
    EXPECT_TRUE(control->getTouchLocation(&touch).distance(Vec2(10, 5)) < 0.01f);

    EXPECT_TRUE(control->hasVisibleParents());
    holder->setVisible(false);
    EXPECT_FALSE(control->hasVisibleParents());
    // Only the ancestors count: with the holder visible again the result is true, although the
    // control itself is hidden.
    control->setVisible(false);
    holder->setVisible(true);
    EXPECT_TRUE(control->hasVisibleParents());
}

} // namespace
} // namespace e2d
