// Page views: the page list operations, drags released on either side of
// the turn threshold, timed turns under fixed frame steps, the hand-over of
// a child's touch, and the clipped pages read back.

#include "ui/ScrollFixture.h"

#include "2d/layers/LayerColor.h"
#include "ui/scrolling/PageView.h"

#include <functional>

namespace e2d {
namespace {

using test::RecordingWidget;
using ui::Layout;
using ui::PageView;

// Each test builds a view of named pages, drives it with list calls, simulated touches or
// hand-stepped updates, and compares the page order, the current index and the page positions. The
// current page rests at position 0 and its neighbours lie one view length away, which is why most
// checks look for 0 or multiples of 200. Page positions follow from a layout pass, so tests that
// change the list or the index call doLayout() before they rely on them. A counter shared through
// the fixture records finished turns, and makePages() resets it for each new view.
class PageViewTest : public test::ScrollFixture {
protected:
    // A 200 x 100 view at (20, 50) with `count` pages.
    PageView* makePages(int count, PageView::Direction direction = PageView::Direction::HORIZONTAL)
    {
        PageView* pv = PageView::create();
        pv->setDirection(direction);
        place(pv, Size(200, 100), Vec2(20, 50));
        for (int i = 0; i < count; ++i) {
            Layout* page = Layout::create();
            // Pages are named A, B, C and so on, which lets order() show the whole list as one
            // short string.
            page->setName(std::string(1, static_cast<char>('A' + i)));
            pv->addPage(page);
        }
        pv->doLayout();
        // The counter is cleared and the listener attached only after the layout, so nothing that
        // happens while the view is built can count as a turn.
        turns = 0;
        pv->addEventListener([this](Ref*, PageView::EventType) { ++turns; });
        return pv;
    }

    static std::string order(PageView* pv)
    {
        std::string names;
        for (Layout* page : pv->getPages())
            names += page->getName();
        return names;
    }

    // Frames of 1/60 s until the turn ends; the frames it took.
    static int finishTurn(PageView* pv)
    {
        int frames = 0;
        // The limit of 100 keeps a turn that never ends from hanging the test. With no turn
        // running the result is 0, which callers use to tell whether a release started one.
        while (pv->isAutoScrolling() && frames < 100) {
            pv->update(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    // The index must be a valid one: getPage() gives null outside the list, and the result is used
    // unchecked.
    static float x(PageView* pv, int page) { return pv->getPage(page)->getPositionX(); }

    int turns = 0;
};

TEST_F(PageViewTest, PageListOperationsKeepTheOrderAndTheCurrentIndex)
{
    PageView* pv = makePages(0);
    EXPECT_EQ(pv->getCurPageIndex(), -1);
    Layout* a = Layout::create();
    a->setName("A");
    Layout* b = Layout::create();
    b->setName("B");
    Layout* c = Layout::create();
    c->setName("C");
    Layout* d = Layout::create();
    d->setName("D");
    struct Step {
        const char* label;
        std::function<void()> action;
        const char* order;
        std::int64_t current;
    };
    // The steps share one view, so each starts from the list the previous one left. In the
    // transfer, B leaves BAC and the index 2 no longer fits the two remaining pages, so it drops
    // to 1. Putting B back at the end gives ACB without raising it again.
    const Step steps[] = {
        {"add", [&] { pv->addPage(a); }, "A", 0},
        {"add twice", [&] { pv->addPage(a); }, "A", 0},
        {"add null", [&] { pv->addPage(nullptr); }, "A", 0},
        {"insert front", [&] { pv->insertPage(b, 0); }, "BA", 0},
        {"insert past the end", [&] { pv->insertPage(c, 7); }, "BAC", 0},
        {"insert negative", [&] { pv->insertPage(d, -1); }, "BAC", 0},
        {"current 2", [&] { pv->setCurrentPageIndex(2); }, "BAC", 2},
        {"current out of range", [&] { pv->setCurPageIndex(3); }, "BAC", 2},
        {"transfer 0 to 2", [&] { pv->transferPage(0, 2); }, "ACB", 1}, // index clamped while out
        {"transfer out of range", [&] { pv->transferPage(0, 3); }, "ACB", 1},
        {"remove the last", [&] { pv->removePageAtIndex(2); }, "AC", 1},
        {"remove a page", [&] { pv->removePage(a); }, "C", 0},
        {"remove all", [&] { pv->removeAllPages(); }, "", -1},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(order(pv), s.order) << s.label;
        EXPECT_EQ(pv->getCurPageIndex(), s.current) << s.label;
        // A page added twice or refused must not leave a stray child behind, so the two counts are
        // compared after each step.
        EXPECT_EQ(pv->getChildrenCount(), pv->getPages().size()) << s.label;
    }
    EXPECT_EQ(pv->getPage(0), nullptr);
    // Changing the list or setting the index directly is not a turn and reports nothing.
    EXPECT_EQ(turns, 0);
}

TEST_F(PageViewTest, TransferredPageShowsAtItsNewPlaceAfterLayout)
{
    PageView* pv = makePages(3);
    pv->transferPage(0, 2);
    EXPECT_EQ(order(pv), "BCA");
    // The transfer changes the order at once, but the positions are checked only after this pass.
    // The page at index 2 then stands at 2 x 200 = 400.
    pv->doLayout();
    EXPECT_FLOAT_EQ(pv->getPage(0)->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(pv->getPage(2)->getPositionX(), 400.0f);
    EXPECT_EQ(pv->getPage(2)->getName(), "A");
    EXPECT_EQ(pv->getPage(2)->getContentSize(), Size(200, 100));
}

TEST_F(PageViewTest, ReleaseTurnsPastTheThresholdAndBackBeforeIt)
{
    struct Case {
        float drag; // finger travel along x
        bool custom;
        std::int64_t start;
        std::int64_t page;
    };
    // Without a custom threshold the limit is half the width of 200, and reaching exactly 100 is
    // enough to turn. A negative drag pulls the pages left and brings in the next one.
    const Case cases[] = {
        {-99, false, 0, 0},  // half the width less one: back
        {-100, false, 0, 1}, // half the width: next
        {100, false, 1, 0},  // previous
        {60, false, 0, 0},   // the first page has no previous one
        {-45, true, 0, 1},   // custom threshold 40
        {-35, true, 1, 1},
    };
    for (const Case& c : cases) {
        PageView* pv = makePages(3);
        if (c.custom)
            pv->setCustomScrollThreshold(40);
        pv->setCurPageIndex(c.start);
        pv->doLayout();
        // The view covers x from 20 to 220. Starting near the far edge keeps even the longest drag
        // inside it: 210 goes to 110, and 30 goes to 130.
        const float from = c.drag < 0 ? 210 : 30;
        touchBegan(from, 100);
        touchMoved(from + c.drag, 100);
        touchEnded(from + c.drag, 100);
        // The index already changes on release, before the pages have finished moving.
        EXPECT_EQ(pv->getCurPageIndex(), c.page) << c.drag;
        const int frames = finishTurn(pv);
        // 0.2 s at 60 frames a second is 12 frames, with one to spare for rounding.
        EXPECT_LE(frames, 13) << c.drag;
        EXPECT_NEAR(x(pv, static_cast<int>(c.page)), 0.0f, 1e-3) << c.drag;
        EXPECT_FLOAT_EQ(pv->getCustomScrollThreshold(), c.custom ? 40.0f : 100.0f);
        // Any turn that ran is reported exactly once, whether it went on to another page or back
        // to the same one.
        EXPECT_EQ(turns, frames > 0 ? 1 : 0) << c.drag;
        pv->removeFromParent();
    }
}

TEST_F(PageViewTest, TurnsTakeTwoTenthsOfASecondAndReportOnce)
{
    PageView* pv = makePages(3);
    pv->setCurrentPageIndex(1);
    pv->doLayout();
    EXPECT_EQ(turns, 0);
    pv->scrollToPage(2);
    // Half of the 0.2 s. Page 2 started at 200 and moves evenly, so it is now at 100.
    pv->update(0.1f);
    EXPECT_NEAR(x(pv, 2), 100.0f, 1e-3);
    EXPECT_EQ(turns, 0);
    const int frames = finishTurn(pv);
    EXPECT_GE(frames, 1);
    // The remaining 0.1 s takes 6 frames, plus one for rounding.
    EXPECT_LE(frames, 7);
    EXPECT_NEAR(x(pv, 2), 0.0f, 1e-3);
    EXPECT_EQ(turns, 1);
    // There are only three pages, so index 5 is refused and no turn begins.
    pv->scrollToPage(5);
    EXPECT_FALSE(pv->isAutoScrolling());

    // A layout pass stops a running turn and places the pages at once.
    pv->scrollToPage(0);
    pv->update(0.05f);
    pv->setCurPageIndex(0);
    pv->doLayout();
    EXPECT_FALSE(pv->isAutoScrolling());
    EXPECT_FLOAT_EQ(x(pv, 0), 0.0f);
    // The turn that the layout cut short is not reported, so the count stays at the one full turn
    // from before.
    EXPECT_EQ(turns, 1);
}

TEST_F(PageViewTest, EndPagesStopAtTheEdges)
{
    PageView* pv = makePages(3);
    pv->setCurPageIndex(2);
    pv->doLayout();
    touchBegan(200, 100);
    touchMoved(170, 100); // the last page's right edge stays at the view's
    EXPECT_FLOAT_EQ(x(pv, 2), 0.0f);
    touchEnded(170, 100);
    EXPECT_EQ(pv->getCurPageIndex(), 2);

    PageView* up = makePages(3, PageView::Direction::VERTICAL);
    up->setPosition(Vec2(20, 50));
    touchBegan(100, 60);
    touchMoved(100, 120); // up 60 of 100: past half
    // In a vertical view page 1 starts one height below, at -100, and follows the finger up by 60.
    EXPECT_FLOAT_EQ(up->getPage(1)->getPositionY(), -40.0f);
    touchEnded(100, 120);
    EXPECT_EQ(up->getCurPageIndex(), 1);
    finishTurn(up);
    EXPECT_NEAR(up->getPage(1)->getPositionY(), 0.0f, 1e-3);
}

TEST_F(PageViewTest, ChildTouchIsTakenOverPastFivePoints)
{
    struct Case {
        float drag;
        const char* childEvents;
        float pageX;
    };
    // A drag of 4 leaves the touch with the button, which gets its click while the page stays put.
    // At 30 the button still sees the move but is then cancelled, and the page follows the full
    // distance, not just the part past the limit.
    for (const Case c : {Case{-4, "B M E click", 0}, Case{-30, "B M C", -30}}) {
        PageView* pv = makePages(2);
        RecordingWidget* button = RecordingWidget::create();
        pv->addWidgetToPage(button, 0, false);
        button->setPosition(Vec2(100, 50)); // on screen (100..140, 80..120)
        touchBegan(120, 100);
        touchMoved(120 + c.drag, 100);
        EXPECT_FLOAT_EQ(x(pv, 0), c.pageX) << c.drag;
        touchEnded(120 + c.drag, 100);
        EXPECT_EQ(button->joined(), c.childEvents) << c.drag;
        EXPECT_FALSE(pv->isTouchIntercepting());
        pv->removeFromParent();
    }
}

TEST_F(PageViewTest, WidgetsGoOntoPagesMadeOnDemand)
{
    PageView* pv = makePages(1);
    Widget* first = RecordingWidget::create();
    pv->addWidgetToPage(first, 0, false);
    EXPECT_EQ(first->getParent(), pv->getPage(0));
    // Page 3 does not exist and may not be created, so the widget is dropped and the list stays as
    // it was.
    pv->addWidgetToPage(RecordingWidget::create(), 3, false);
    EXPECT_EQ(pv->getPages().size(), 1u);
    Widget* second = RecordingWidget::create();
    // Creation is now allowed, yet only one page is added at the end of the list. Asking for index
    // 3 does not fill the gap, and the widget lands on page 1.
    pv->addWidgetToPage(second, 3, true);
    ASSERT_EQ(pv->getPages().size(), 2u);
    EXPECT_EQ(second->getParent(), pv->getPage(1));
    EXPECT_EQ(pv->getPage(1)->getContentSize(), Size(200, 100));

    pv->setLayoutType(Layout::Type::VERTICAL);
    // A page view places its pages itself, so another layout type is not accepted.
    EXPECT_EQ(pv->getLayoutType(), Layout::Type::ABSOLUTE);

    pv->setCustomScrollThreshold(33);
    pv->setDirection(PageView::Direction::VERTICAL);
    auto* copy = dynamic_cast<PageView*>(pv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPages().size(), 2u);
    // The copy's pages are also its children. Two of each shows that they were not copied once as
    // pages and again as children.
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_NE(copy->getPage(0), pv->getPage(0));
    EXPECT_FLOAT_EQ(copy->getCustomScrollThreshold(), 33.0f);
    EXPECT_EQ(copy->getDirection(), PageView::Direction::VERTICAL);
}

TEST_F(PageViewTest, OnlyTheCurrentPageShowsInsideTheView)
{
    constexpr std::uint32_t kRed = 0xFF0000FFu;
    constexpr std::uint32_t kGreen = 0x00FF00FFu;
    constexpr std::uint32_t kBlack = 0x000000FFu;
    PageView* pv = makePages(2);
    pv->getPage(0)->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 100));
    pv->getPage(1)->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 200, 100));
    runFrames(1);
    EXPECT_EQ(colourAt(120, 100), kRed);
    // Page 1 covers x from 220 to 420 here, so without clipping this point would be green.
    EXPECT_EQ(colourAt(240, 100), kBlack); // page 1 lies right of the view, clipped
    pv->scrollToPage(1);
    finishTurn(pv);
    // finishTurn() only steps the view, so a frame has to be drawn before the pixels can show the
    // new position.
    runFrames(1);
    EXPECT_EQ(colourAt(120, 100), kGreen);
    // Page 0 now covers x from -180 to 20 and would show red here if it were not clipped.
    EXPECT_EQ(colourAt(10, 100), kBlack);
}

} // namespace
} // namespace e2d
