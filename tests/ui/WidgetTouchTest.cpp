// Touch sequences injected through the GL view: the phases and clicks a
// widget reports, which touches it claims, swallowing, propagation to the
// parent widget and the clipping parents that hide it.

#include "ui/UIFixture.h"

#include "2d/core/Camera.h"
#include "ui/layout/Layout.h"

namespace e2d {
namespace {

using test::RecordingWidget;
using ui::Layout;
using ui::Widget;

// Injects touches at scene coordinates and compares what the widgets recorded, or where focus
// ended up, with literal expectations. Each test calls runScene() before it adds anything to the
// fixture's scene, then builds a small widget tree, sends touches through the fixture's helpers
// and reads the result back from the widgets. Loops that rerun one scene detach their widgets at
// the end of a pass, because a leftover widget at the same spot could take the next pass's touch.
// The last test sends no touches and calls hitTest directly.
class WidgetTouchTest : public test::UIFixture {};

// One injected touch event, in the coordinates used for widget positions. The letter selects the
// fixture call in the test's switch.
struct Step {
    char phase; // b, m, e, c
    float x;
    float y;
};

// A touch sequence with the two strings it must produce: events is compared with the widget's
// joined() log, hooks with its hook names joined by spaces. Empty strings mean that the widget
// must report nothing.
struct SequenceCase {
    const char* label;
    std::vector<Step> steps;
    const char* events;
    const char* hooks;
};

TEST_F(WidgetTouchTest, SequencesGiveThePhasesAndClicks)
{
    // The widget covers (100..140, 100..140).
    const SequenceCase cases[] = {
        {"tap", {{'b', 120, 120}, {'e', 120, 120}}, "B E click", "pressed normal"},
        {"move inside, release", {{'b', 120, 120}, {'m', 125, 125}, {'e', 125, 125}}, "B M E click", "pressed normal"},
        {"move off, release", {{'b', 120, 120}, {'m', 160, 120}, {'e', 160, 120}}, "B M C", "pressed normal"},
        {"off and back on",
         {{'b', 120, 120}, {'m', 160, 120}, {'m', 121, 121}, {'e', 121, 121}},
         "B M M E click",
         "pressed normal pressed normal"},
        {"cancelled", {{'b', 120, 120}, {'c', 120, 120}}, "B C", "pressed normal"},
        {"outside", {{'b', 10, 10}, {'m', 120, 120}, {'e', 120, 120}}, "", ""},
        {"just inside the corner", {{'b', 100.5f, 100.5f}, {'e', 100.5f, 100.5f}}, "B E click", "pressed normal"},
    };
    runScene();
    for (const SequenceCase& c : cases) {
        RecordingWidget* widget = RecordingWidget::create();
        // With the anchor at zero the position is the lower left corner, so the covered square
        // starts at exactly (100, 100). The corner case at 100.5 depends on this.
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(100, 100));
        scene->addChild(widget);
        // Drops whatever was recorded during creation and adding, so the expected hooks list only
        // what the touches cause.
        widget->hooks.clear();
        for (const Step& s : c.steps) {
            switch (s.phase) {
            case 'b':
                touchBegan(s.x, s.y);
                break;
            case 'm':
                touchMoved(s.x, s.y);
                break;
            case 'e':
                touchEnded(s.x, s.y);
                break;
            // Any letter other than b, m or e ends up here, so a mistyped phase would be sent as a
            // cancel.
            default:
                touchCancelled(s.x, s.y);
                break;
            }
        }
        EXPECT_EQ(widget->joined(), c.events) << c.label;
        std::string hooks;
        for (const auto& h : widget->hooks)
            hooks += (hooks.empty() ? "" : " ") + h;
        EXPECT_EQ(hooks, c.hooks) << c.label;
        // Holds for every sequence, including the ones that leave the widget or are cancelled: no
        // highlight may remain once the touch is over.
        EXPECT_FALSE(widget->isHighlighted()) << c.label;
        widget->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, TouchPositionsAreRecorded)
{
    runScene();
    RecordingWidget* widget = RecordingWidget::create();
    widget->setPosition(Vec2(120, 120));
    scene->addChild(widget);
    touchBegan(110, 115);
    touchMoved(111, 116);
    touchEnded(112, 117);
    // Through the view's pixel conversion: equal up to rounding.
    EXPECT_LT(widget->getTouchBeganPosition().distance(Vec2(110, 115)), 0.01f);
    EXPECT_LT(widget->getTouchMovePosition().distance(Vec2(111, 116)), 0.01f);
    EXPECT_LT(widget->getTouchEndPosition().distance(Vec2(112, 117)), 0.01f);
    // The hit result is still readable after the touch has ended.
    EXPECT_TRUE(widget->isHit());
}

TEST_F(WidgetTouchTest, UnclaimedTouches)
{
    struct Case {
        const char* label;
        // Breaks one condition for claiming a touch. The lambdas capture nothing, so they convert
        // to this plain function pointer.
        void (*arrange)(Widget* parent, Widget* widget);
    };
    const Case cases[] = {
        {"widget disabled", [](Widget*, Widget* w) { w->setEnabled(false); }},
        {"widget invisible", [](Widget*, Widget* w) { w->setVisible(false); }},
        {"ancestor widget disabled", [](Widget* p, Widget*) { p->setEnabled(false); }},
        {"ancestor node invisible", [](Widget* p, Widget*) { p->getParent()->setVisible(false); }},
        {"touch disabled", [](Widget*, Widget* w) { w->setTouchEnabled(false); }},
    };
    runScene();
    for (const Case& c : cases) {
        // A plain Node rather than a widget, so the invisible ancestor case covers a parent that
        // has no touch handling of its own.
        Node* holder = Node::create();
        Widget* parent = Widget::create();
        parent->setContentSize(Size(200, 200));
        parent->setAnchorPoint(Vec2::ZERO);
        RecordingWidget* widget = RecordingWidget::create();
        widget->setPosition(Vec2(120, 120));
        parent->addChild(widget);
        holder->addChild(parent);
        scene->addChild(holder);
        // Must run after the tree is linked, since one case reaches the holder through
        // parent->getParent().
        c.arrange(parent, widget);
        tap(120, 120);
        EXPECT_EQ(widget->joined(), "") << c.label;
        holder->removeFromParent();
    }
}

// Records what reaches its interceptTouchEvent and the camera lent to it.
class InterceptingLayout : public Layout {
public:
    // The caller does not own the result: autorelease leaves the first reference to the pool, so
    // the layout has to be added to a parent to live on.
    static InterceptingLayout* create()
    {
        auto* layout = new InterceptingLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    // Appends one entry per event: the phase letter, then "?" if the sender is not the expected
    // one, then "!" if no camera is set. A move from another sender without a camera would give
    // "M?!".
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override
    {
        // Indexed by the enum's integer value, so the order must match TouchEventType.
        static const char* const names[] = {"B", "M", "E", "C"};
        seen.push_back(std::string(names[static_cast<int>(event)]) + (sender == expectedSender ? "" : "?") +
                       (getHittingCamera() ? "" : "!"));
        // The base call carries the event further up; without it the outer layout would record
        // nothing.
        Layout::interceptTouchEvent(event, sender, touch);
    }
    // Set this before touching: while it is null, every event from a real sender is marked "?".
    Widget* expectedSender = nullptr;
    std::vector<std::string> seen;
};

TEST_F(WidgetTouchTest, PhasesPropagateToTheParentWithTheChildAsSender)
{
    runScene();
    InterceptingLayout* outer = InterceptingLayout::create();
    outer->setContentSize(Size(256, 256));
    InterceptingLayout* parent = InterceptingLayout::create();
    parent->setContentSize(Size(200, 200));
    RecordingWidget* widget = RecordingWidget::create();
    widget->setPosition(Vec2(120, 120));
    parent->addChild(widget);
    outer->addChild(parent);
    scene->addChild(outer);
    // Both levels expect the innermost widget, so the middle layout must not put itself in as
    // sender when it passes the event on.
    parent->expectedSender = outer->expectedSender = widget;

    touchBegan(120, 120);
    touchMoved(121, 121);
    touchEnded(121, 121);
    touchBegan(120, 120);
    touchCancelled(120, 120);
    const std::vector<std::string> expected = {"B", "M", "E", "B", "C"};
    EXPECT_EQ(parent->seen, expected);
    // Plain containers pass the event on up.
    EXPECT_EQ(outer->seen, expected);
    // The lent camera is taken back after each call.
    EXPECT_EQ(parent->getHittingCamera(), nullptr);

    parent->seen.clear();
    widget->setPropagateTouchEvents(false);
    tap(120, 120);
    EXPECT_TRUE(parent->seen.empty());
}

TEST_F(WidgetTouchTest, SwallowingHidesTheTouchFromWidgetsBelow)
{
    runScene();
    RecordingWidget* below = RecordingWidget::create();
    below->setPosition(Vec2(120, 120));
    RecordingWidget* above = RecordingWidget::create();
    above->setPosition(Vec2(120, 120));
    scene->addChild(below, 0);
    // The higher z order puts this widget in front, so it is offered the touch first.
    scene->addChild(above, 1);
    EXPECT_TRUE(above->isSwallowTouches());
    tap(120, 120);
    EXPECT_EQ(above->joined(), "B E click");
    EXPECT_EQ(below->joined(), "");

    above->setSwallowTouches(false);
    EXPECT_FALSE(above->isSwallowTouches());
    tap(120, 120);
    // The lower log was still empty after the first tap, so this text comes from the second tap
    // alone.
    EXPECT_EQ(below->joined(), "B E click");

    // A setting made without a listener is lost: a new listener swallows.
    above->setTouchEnabled(false);
    above->setSwallowTouches(false);
    EXPECT_FALSE(above->isSwallowTouches());
    above->setTouchEnabled(true);
    EXPECT_TRUE(above->isSwallowTouches());
}

TEST_F(WidgetTouchTest, ClippingParentsHideTheirChildrenFromTouches)
{
    runScene();
    for (auto type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        // The outer layout clips to (50..150); the inner one to (50..250)
        // but lies inside the outer one; the widget sticks out of both.
        Layout* outer = Layout::create();
        outer->setContentSize(Size(100, 100));
        outer->setPosition(Vec2(50, 50));
        outer->setClippingType(type);
        outer->setClippingEnabled(true);
        Layout* inner = Layout::create();
        inner->setContentSize(Size(200, 200));
        inner->setClippingType(type);
        inner->setClippingEnabled(true);
        RecordingWidget* widget = RecordingWidget::create(Size(120, 120));
        widget->setAnchorPoint(Vec2::ZERO);
        // In scene coordinates the widget starts at 50 + 40 = 90 and spans (90..210), which is why
        // 170 hits it and 60 does not.
        widget->setPosition(Vec2(40, 40));
        inner->addChild(widget);
        outer->addChild(inner);
        scene->addChild(outer);

        tap(100, 100); // inside all three
        tap(170, 100); // inside the widget and the inner layout, outside the outer one
        tap(60, 60);   // inside both layouts, outside the widget
        // Exactly one of the three taps may register; a second one would append another "B E
        // click".
        EXPECT_EQ(widget->joined(), "B E click") << static_cast<int>(type);

        // With the outer clip off, only the inner one limits the widget. It reaches to 250, so the
        // tap at 170 now counts.
        outer->setClippingEnabled(false);
        widget->log.clear();
        tap(170, 100);
        EXPECT_EQ(widget->joined(), "B E click") << static_cast<int>(type);
        outer->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, CallbacksMayRemoveTheWidget)
{
    runScene();
    Widget* widget = Widget::create();
    widget->setContentSize(Size(40, 40));
    widget->setPosition(Vec2(120, 120));
    widget->setTouchEnabled(true);
    int ended = 0;
    widget->addTouchEventListener([&ended](Ref* sender, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            ++ended;
            // Detaches the widget while its own touch is still being dispatched. The click must
            // nevertheless arrive afterwards, as the checks below require.
            static_cast<Widget*>(sender)->removeFromParent();
        }
    });
    bool clicked = false;
    widget->addClickEventListener([&clicked](Ref*) { clicked = true; });
    scene->addChild(widget);
    tap(120, 120);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(widget->getParent(), nullptr);
}

TEST_F(WidgetTouchTest, ReleaseTakesTheFocus)
{
    runScene();
    RecordingWidget* a = RecordingWidget::create();
    a->setPosition(Vec2(60, 60));
    RecordingWidget* b = RecordingWidget::create();
    b->setPosition(Vec2(160, 160));
    // Tapping a widget that cannot take focus must also leave the present focus where it is.
    b->setFocusEnabled(false);
    scene->addChild(a);
    scene->addChild(b);
    tap(60, 60);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    tap(160, 160);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    EXPECT_FALSE(b->isFocused());
    // Destroying the focused widget leaves no focused widget.
    a->removeFromParent();
    // The pool may still hold the reference from create(), so removal alone need not destroy the
    // widget. After this line the pointer must not be used, and only the static getter is read.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(WidgetTouchTest, HitTestFollowsScaleAndRotation)
{
    runScene();
    Widget* widget = Widget::create();
    // Centred on (128, 128), this covers x 108..148 and y 118..138, so (145, 128) is inside and
    // (128, 145) is outside. The quarter turn swaps the two ranges and with them both answers.
    widget->setContentSize(Size(40, 20));
    widget->setPosition(Vec2(128, 128));
    scene->addChild(widget);
    Camera* camera = Camera::getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(widget->hitTest(Vec2(145, 128), camera, nullptr));
    EXPECT_FALSE(widget->hitTest(Vec2(128, 145), camera, nullptr));
    widget->setRotation(90);
    EXPECT_FALSE(widget->hitTest(Vec2(145, 128), camera, nullptr));
    EXPECT_TRUE(widget->hitTest(Vec2(128, 145), camera, nullptr));
    widget->setRotation(0);
    // Doubling gives x 88..168. The point at 165 lies 77 from the left edge, which is 77 / 2 =
    // 38.5 in the widget's unscaled coordinates.
    widget->setScale(2);
    Vec3 local;
    EXPECT_TRUE(widget->hitTest(Vec2(165, 128), camera, &local));
    EXPECT_NEAR(local.x, 38.5f, 0.01f);
    // Even the widget's centre is no hit without a camera.
    EXPECT_FALSE(widget->hitTest(Vec2(128, 128), nullptr, nullptr));
}

} // namespace
} // namespace e2d
