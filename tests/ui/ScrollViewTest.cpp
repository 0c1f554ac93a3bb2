// The scroll view under scripted fingers and fixed frame steps: content
// positions and the order of the scroll events for drags, flicks, bounces
// and programmatic scrolls, and the hand-over of a child's touch.

#include "ui/ScrollFixture.h"

#include "2d/easing/TweenFunction.h"
#include "platform/Device.h"
#include "ui/scrolling/ScrollViewBar.h"

#include <cmath>

namespace e2d {
namespace {

using test::RecordingWidget;
using ui::ScrollView;
using ScrollDir = ScrollView::Direction;

// Tests the scrolling container by building a view with makeView, driving it by finger calls or by
// update(dt), and comparing the content's position and the event codes collected in `events`. Two
// times run side by side: wait() moves the clock that measures how fast a finger travels, while an
// automatic scroll advances by the seconds passed to update(). No test here runs frames, so
// content moves between two checks just by the calls in the test. Tests clear `events` before a
// step to compare that step's codes alone.
class ScrollViewTest : public test::ScrollFixture {
protected:
    // A view of 100 x 100 at (50, 50) over content of `inner`.
    ScrollView* makeView(const Size& inner, ScrollDir direction = ScrollDir::VERTICAL)
    {
        ScrollView* sv = place(ScrollView::create(), Size(100, 100));
        sv->setDirection(direction);
        sv->setInnerContainerSize(inner);
        // Listening starts after size and direction are set, so whatever the setup reports stays
        // out of `events`. The string belongs to the fixture, so making a second view also clears
        // what the first one recorded.
        listen(sv);
        return sv;
    }

    // The content's bottom edge relative to the view's. At 0 the bottom of the content is in
    // sight, and at 100 minus the content height the top is: for a height of 300 the range runs
    // from -200 (top) to 0 (bottom).
    float innerY(ScrollView* sv) const { return sv->getInnerContainerPosition().y; }
};

TEST_F(ScrollViewTest, ContentStartsPinnedToTheTopLeft)
{
    struct Case {
        Size inner;
        ScrollDir direction;
        Size size;
        Vec2 position;
    };
    // Content smaller than the view is grown to fill it, so 50 x 50 becomes 100 x 100. The start
    // is y = 100 - height, as in 100 - 400 = -300, and x = 0.
    const Case cases[] = {
        {Size(100, 300), ScrollDir::VERTICAL, Size(100, 300), Vec2(0, -200)},
        {Size(50, 50), ScrollDir::VERTICAL, Size(100, 100), Vec2(0, 0)},
        {Size(300, 100), ScrollDir::HORIZONTAL, Size(300, 100), Vec2(0, 0)},
        {Size(300, 400), ScrollDir::BOTH, Size(300, 400), Vec2(0, -300)},
    };
    for (const Case& c : cases) {
        ScrollView* sv = makeView(c.inner, c.direction);
        EXPECT_EQ(sv->getInnerContainerSize(), c.size);
        EXPECT_EQ(sv->getInnerContainerPosition(), c.position);
        sv->removeFromParent();
    }
}

TEST_F(ScrollViewTest, DragWithoutBounceStopsAtTheEdgesAndReportsThem)
{
    ScrollView* sv = makeView(Size(100, 160)); // inner y starts at -60
    struct Step {
        char phase;
        float y;
        float innerY;
        const char* events;
    };
    // The steps are one gesture and each builds on the one before. Travel cut off at an edge is
    // not remembered: 90 to 130 would reach 10 and stops at 0, yet the next 10 down gives -10 at
    // once. Of the codes, 9 is a changed position, 10 comes with the first move of the drag alone,
    // 4 with each move, 1 and 0 at the bottom and top edge, and 11 on release.
    const Step steps[] = {
        {'b', 60, -60, ""},      {'m', 90, -30, "9 10 4"}, // up 30
        {'m', 130, 0, "9 4 1"},                            // up 40, stopped at the bottom edge
        {'m', 120, -10, "9 4"},                            // down 10
        {'m', 60, -60, "9 4 0"},                           // down 60, stopped at the top edge
        {'e', 60, -60, "11"},                              // slow: no glide
        {'m', 100, -60, ""},                               // no finger down any more
    };
    for (const Step& s : steps) {
        events.clear();
        // The pause makes the drag slow. FlickGlidesWithEasingAndASlowDragStopsDead shows no glide
        // from 170 ms a step, so at 200 ms the release must leave the content where it is.
        wait(200);
        if (s.phase == 'b')
            touchBegan(100, s.y);
        else if (s.phase == 'm')
            touchMoved(100, s.y);
        else
            touchEnded(100, s.y);
        EXPECT_NEAR(innerY(sv), s.innerY, 1e-4) << s.phase << " " << s.y;
        EXPECT_EQ(events, s.events) << s.phase << " " << s.y;
        EXPECT_FALSE(sv->isAutoScrolling());
    }
    EXPECT_FALSE(sv->isScrolling());
}

TEST_F(ScrollViewTest, FlickGlidesWithEasingAndASlowDragStopsDead)
{
    struct Case {
        int stepMs;
        bool glides;
    };
    // The same pause precedes both moves and the release, so the gesture lasts three times stepMs.
    // 160 gives 480 ms and still glides, 170 gives 510 ms and does not, which holds the time limit
    // between those two.
    for (const Case c : {Case{10, true}, Case{300, false}, Case{160, true}, Case{170, false}}) {
        ScrollView* sv = makeView(Size(100, 1000)); // -900
        touchBegan(100, 60);
        wait(c.stepMs);
        touchMoved(100, 70);
        wait(c.stepMs);
        touchMoved(100, 80);
        wait(c.stepMs);
        events.clear();
        touchEnded(100, 80);
        ASSERT_NEAR(innerY(sv), -880.0f, 1e-4);
        EXPECT_EQ(sv->isAutoScrolling(), c.glides) << c.stepMs;
        EXPECT_EQ(events, "11");
        if (!c.glides) {
            // A whole second of update time shows that the content really rests, beyond what
            // isAutoScrolling() says.
            sv->update(1.0f);
            EXPECT_NEAR(innerY(sv), -880.0f, 1e-4);
            sv->removeFromParent();
            continue;
        }
        // Three stored moves (the last one the release, without travel).
        const float velocity = 20.0f / (3.0f * static_cast<float>(c.stepMs) / 1000.0f);
        // With 10 ms steps the velocity is 20 / 0.03 = 667 points a second, so the glide covers
        // about 467 points in about 3.4 seconds. It ends near -413, well short of the edge at 0,
        // so no edge handling disturbs the curve.
        const float travel = 0.7f * velocity;
        const float duration = std::pow(velocity / 5.0f, 0.25f);
        events.clear();
        sv->update(duration * 0.25f);
        EXPECT_NEAR(innerY(sv), -880.0f + travel * tweenfunc::quintEaseOut(0.25f), 1e-2);
        sv->update(duration * 0.25f);
        EXPECT_NEAR(innerY(sv), -880.0f + travel * tweenfunc::quintEaseOut(0.5f), 1e-2);
        EXPECT_EQ(events, "9 9");
        sv->update(duration * 0.5f);
        EXPECT_NEAR(innerY(sv), -880.0f + travel, 1e-2);
        // The three updates add up to the full duration. The last one reports 12, the end of the
        // automatic scroll, before the 9 for its final move, so a listener hears of the end before
        // that position event.
        EXPECT_EQ(events, "9 9 12 9");
        EXPECT_FALSE(sv->isAutoScrolling());
        sv->removeFromParent();
    }
}

TEST_F(ScrollViewTest, BounceFollowsAtHalfSpeedAndSpringsBackInOneSecond)
{
    ScrollView* sv = makeView(Size(100, 160)); // -60
    sv->setBounceEnabled(true);
    touchBegan(100, 100);
    // Halving depends on where the content is when the move arrives. The first 20 starts on the
    // edge and counts in full, -60 - 20 = -80; the next starts beyond it and counts half, -80 - 10
    // = -90. The bounce code 5 comes ahead of the 9 for the same move.
    touchMoved(100, 80); // down 20: past the top edge
    EXPECT_NEAR(innerY(sv), -80.0f, 1e-4);
    EXPECT_EQ(events, "5 9 10 4 0");
    events.clear();
    touchMoved(100, 60); // down 20 more, followed at half speed
    EXPECT_NEAR(innerY(sv), -90.0f, 1e-4);
    EXPECT_EQ(events, "5 9 4 0");
    events.clear();
    touchEnded(100, 60);
    EXPECT_TRUE(sv->isAutoScrolling());
    EXPECT_EQ(events, "11");
    events.clear();
    sv->update(0.5f);
    // The way back is 30 points, from -90 to the top edge at 100 - 160 = -60, and half a second is
    // half of its time. The content is still beyond the edge here, so 5 is reported again; the
    // second update lands on the edge and reports no 5.
    EXPECT_NEAR(innerY(sv), -90.0f + 30.0f * tweenfunc::quintEaseOut(0.5f), 1e-4);
    EXPECT_EQ(events, "5 9");
    sv->update(0.5f);
    EXPECT_NEAR(innerY(sv), -60.0f, 1e-4);
    EXPECT_EQ(events, "5 9 12 9");
    EXPECT_FALSE(sv->isAutoScrolling());
}

TEST_F(ScrollViewTest, GlidePastAnEdgeBrakesThenReturns)
{
    ScrollView* sv = makeView(Size(100, 200)); // -100
    sv->setBounceEnabled(true);
    touchBegan(100, 60);
    wait(10);
    // Twenty points in 20 ms is 1000 points a second, which by the flick formula would carry the
    // content 700 points with just 80 left to the bottom edge. The glide is therefore bound to run
    // over it.
    touchMoved(100, 80);
    wait(10);
    touchEnded(100, 80);
    ASSERT_TRUE(sv->isAutoScrolling());
    float previous = innerY(sv);
    bool passedEdge = false;
    // The limit of 600 frames, ten seconds of update time, turns a scroll that does not end into a
    // failed check instead of a hang. The exact braking curve is left open: the test asks that the
    // edge is passed, that the scroll ends and that it ends at 0.
    for (int frame = 0; frame < 600 && sv->isAutoScrolling(); ++frame) {
        sv->update(1.0f / 60.0f);
        passedEdge = passedEdge || innerY(sv) > 0.0f;
        previous = innerY(sv);
    }
    EXPECT_TRUE(passedEdge);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_NEAR(previous, 0.0f, 1e-3);
}

TEST_F(ScrollViewTest, ChildKeepsShortMovesAndLosesLongOnes)
{
    const float dpi = static_cast<float>(Device::getDPI());
    // A fraction of an inch times dots per inch gives screen pixels, and dividing by the view's
    // scale gives the units touches use here. At 160 dpi and a scale of 2 that is 7 pixels, or 3.5
    // points.
    const float threshold = 0.04375f * dpi / view->getScaleY(); // in design points
    struct Case {
        float move;
        const char* childEvents;
        float innerY;
    };
    // Below the threshold the child keeps the touch through to its click and the content stays.
    // Above it the child still hears the move, then a cancel in place of the end, and the content
    // follows by the whole move, not just the part beyond the threshold.
    const Case cases[] = {
        {threshold * 0.5f, "B M E click", -200.0f},
        {threshold * 1.5f, "B M C", -200.0f + threshold * 1.5f},
    };
    for (const Case& c : cases) {
        ScrollView* sv = makeView(Size(100, 300));
        RecordingWidget* child = RecordingWidget::create();
        child->setAnchorPoint(Vec2::ZERO);
        // The position is in content coordinates, because addChild puts the child into the inner
        // container. On screen that is 50 + 30 = 80 across and 50 - 200 + 230 = 80 up, so the
        // touch at (100, 90) lands on it.
        child->setPosition(Vec2(30, 230)); // on screen (80..120, 80..120)
        sv->addChild(child);
        EXPECT_EQ(child->getParent(), sv->getInnerContainer());
        touchBegan(100, 90);
        touchMoved(100, 90 + c.move);
        touchEnded(100, 90 + c.move);
        EXPECT_EQ(child->joined(), c.childEvents) << c.move;
        EXPECT_NEAR(innerY(sv), c.innerY, 1e-3) << c.move;
        EXPECT_FALSE(sv->isTouchIntercepting());
        sv->removeFromParent();
    }
}

TEST_F(ScrollViewTest, BounceEventsNameEverySideBeyondTheEdge)
{
    ScrollView* sv = makeView(Size(200, 200), ScrollDir::BOTH);
    sv->setBounceEnabled(true);
    struct Case {
        Vec2 position;
        const char* events;
    };
    // Content of 200 in a view of 100 may lie from -100 to 0 on both axes. Codes 5 and 6 stand for
    // beyond the top and bottom, 7 and 8 for left and right, with the vertical one first and 9
    // last. The order of the rows matters, since a repeated position reports nothing.
    const Case cases[] = {
        {Vec2(0, -50), "9"},         {Vec2(0, -120), "5 9"},   {Vec2(0, 10), "6 9"},
        {Vec2(10, -50), "7 9"},      {Vec2(-110, -50), "8 9"}, {Vec2(10, 10), "6 7 9"},
        {Vec2(-110, -120), "5 8 9"}, {Vec2(-110, -120), ""}, // unchanged: nothing
    };
    for (const Case& c : cases) {
        events.clear();
        sv->setInnerContainerPosition(c.position);
        EXPECT_EQ(events, c.events) << c.position.x << ", " << c.position.y;
    }
}

TEST_F(ScrollViewTest, JumpsAndPercentsPlaceTheContent)
{
    struct Case {
        float percent;
        float innerY;
    };
    // The position is -200 + 200 * percent / 100, so 50 gives -100. Percents outside 0 to 100 are
    // not limited: 150 gives 100 and -50 gives -300, and the getter reads the same percent back.
    const Case cases[] = {{0, -200}, {100, 0}, {50, -100}, {150, 100}, {-50, -300}};
    ScrollView* sv = makeView(Size(100, 300));
    for (const Case& c : cases) {
        sv->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(innerY(sv), c.innerY) << c.percent;
        EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), c.percent) << c.percent;
    }
    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(innerY(sv), 0.0f);
    sv->jumpToTop();
    EXPECT_FLOAT_EQ(innerY(sv), -200.0f);
    // Corners and both-direction forms need both directions.
    sv->jumpToBottomRight();
    sv->jumpToPercentBothDirection(Vec2(100, 100));
    EXPECT_FLOAT_EQ(innerY(sv), -200.0f);

    ScrollView* both = makeView(Size(300, 300), ScrollDir::BOTH);
    both->jumpToBottomRight();
    EXPECT_EQ(both->getInnerContainerPosition(), Vec2(-200, 0));
    both->jumpToPercentBothDirection(Vec2(50, 50));
    // The axes run opposite ways: x goes from 0 to -200 as its percent grows, y from -200 to 0.
    // Both meet at -100 for 50 percent.
    EXPECT_EQ(both->getInnerContainerPosition(), Vec2(-100, -100));
    EXPECT_EQ(both->getScrolledPercentBothDirection(), Vec2(50, 50));

    // Content that fits has no scroll range: the percent reads 0.
    ScrollView* fits = makeView(Size(100, 100));
    EXPECT_EQ(fits->getScrolledPercentVertical(), 0.0f);
    EXPECT_EQ(fits->getScrolledPercentHorizontal(), 0.0f);
}

TEST_F(ScrollViewTest, ScrollToAnimatesOverItsTime)
{
    ScrollView* sv = makeView(Size(100, 300));
    struct Step {
        float dt;
        float innerY;
        bool running;
    };
    // Passing false asks for even speed, so the position is -200 + 200 * elapsed time: -150 after
    // 0.25 s, -50 after 0.75 s and 0 after 1 s.
    sv->scrollToBottom(1.0f, false);
    for (const Step s : {Step{0.25f, -150.0f, true}, Step{0.5f, -50.0f, true}, Step{0.25f, 0.0f, false}}) {
        sv->update(s.dt);
        EXPECT_FLOAT_EQ(innerY(sv), s.innerY);
        EXPECT_EQ(sv->isAutoScrolling(), s.running);
    }
    events.clear();
    sv->scrollToPercentVertical(50, 0.5f, true);
    sv->update(0.25f);
    EXPECT_FLOAT_EQ(innerY(sv), -100.0f * tweenfunc::quintEaseOut(0.5f));
    sv->stopAutoScroll();
    sv->update(0.25f);
    EXPECT_FALSE(sv->isAutoScrolling());
    // One 9 is for the update before the stop. Stopping midway reports no 12, unlike a scroll that
    // runs to its end, and the later update moves nothing.
    EXPECT_EQ(events, "9");
}

TEST_F(ScrollViewTest, ScrollBarsFollowTheSwitchAndTheDirection)
{
    ScrollView* sv = makeView(Size(300, 300));
    struct Step {
        const char* label;
        bool enabled;
        ScrollDir direction;
        bool vertical;
        bool horizontal;
    };
    const Step steps[] = {
        {"default", false, ScrollDir::VERTICAL, false, false},
        {"enabled", true, ScrollDir::VERTICAL, true, false},
        {"both", true, ScrollDir::BOTH, true, true},
        {"horizontal", true, ScrollDir::HORIZONTAL, false, true},
        {"disabled", false, ScrollDir::HORIZONTAL, false, false},
    };
    // One view passes through the rows, so each change of direction must also remove a bar the new
    // direction has no use for, as the vertical one in the "horizontal" row.
    for (const Step& s : steps) {
        sv->setScrollBarEnabled(s.enabled);
        sv->setDirection(s.direction);
        EXPECT_EQ(sv->getVerticalScrollBar() != nullptr, s.vertical) << s.label;
        EXPECT_EQ(sv->getHorizontalScrollBar() != nullptr, s.horizontal) << s.label;
        EXPECT_EQ(sv->isScrollBarEnabled(), s.enabled) << s.label;
    }
    // The getters fall back to defaults without bars.
    EXPECT_EQ(sv->getScrollBarOpacity(), 255);
    EXPECT_EQ(sv->getScrollBarWidth(), 0.0f);
    EXPECT_EQ(sv->getScrollBarPositionFromCornerForVertical(), Vec2::ZERO);
}

TEST_F(ScrollViewTest, CloneCopiesTheScrollState)
{
    ScrollView* sv = makeView(Size(100, 300));
    sv->setBounceEnabled(true);
    // Bounce and inertia are both set against their defaults, which the drag and flick tests rely
    // on, so a clone that just started fresh would fail the checks below.
    sv->setInertiaScrollEnabled(false);
    sv->setScrollBarEnabled(true);
    sv->setScrollBarAutoHideTime(0.7f);
    sv->addChild(RecordingWidget::create());
    auto* copy = dynamic_cast<ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_EQ(copy->getInnerContainerSize(), Size(100, 300));
    EXPECT_TRUE(copy->isScrollBarEnabled());
    EXPECT_FLOAT_EQ(copy->getScrollBarAutoHideTime(), 0.7f);
    // The count covers the added child alone, although the copy has a scroll bar too.
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getDescription(), "ScrollView");
}

} // namespace
} // namespace e2d
