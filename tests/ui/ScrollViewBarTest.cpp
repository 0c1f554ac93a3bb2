// The scroll bars of a scroll view: where the knob sits for the scroll
// position, when knob and bar hide, the auto-hide fade under fixed frame
// steps, and the bar drawn over the clipped content, read back.

#include "ui/ScrollFixture.h"

#include "2d/layers/LayerColor.h"
#include "2d/sprites/Sprite.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/scrolling/ScrollViewBar.h"

namespace e2d {
namespace {

using ui::ScrollView;
using ui::ScrollViewBar;
using BarDir = ScrollView::Direction;

class ScrollViewBarTest : public test::ScrollFixture {
protected:
    ScrollView* makeBarView(const Size& inner, BarDir direction = BarDir::VERTICAL)
    {
        ScrollView* sv = place(ScrollView::create(), Size(100, 100));
        sv->setDirection(direction);
        sv->setScrollBarEnabled(true);
        sv->setInnerContainerSize(inner);
        return sv;
    }
};

TEST_F(ScrollViewBarTest, KnobFollowsTheScrollPosition)
{
    struct Case {
        const char* label;
        float percent;
        float barY;
    };
    // Knob travel: 20 + ratio * (100 - 15 - 40).
    const Case cases[] = {
        {"top", 0, 65},
        {"middle", 50, 42.5f},
        {"bottom", 100, 20},
        {"past the top", -15, 65},
        {"past the bottom", 115, 20},
    };
    ScrollView* sv = makeBarView(Size(100, 300));
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        sv->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(bar->getPositionX(), 95.0f) << c.label;
        EXPECT_FLOAT_EQ(bar->getPositionY(), c.barY) << c.label;
        // Track and arrows stay put relative to the view.
        EXPECT_FLOAT_EQ(bar->getTrack()->getPositionY() + bar->getPositionY(), 20.0f) << c.label;
        EXPECT_FLOAT_EQ(bar->getTrack()->getContentSize().height, 60.0f) << c.label;
        EXPECT_FLOAT_EQ(bar->getUpperArrow()->getPositionY() + bar->getPositionY(), 80.0f) << c.label;
    }
    EXPECT_FLOAT_EQ(sv->getScrollBarWidth(), ScrollViewBar::kKnobLength);

    ScrollView* across = makeBarView(Size(300, 100), BarDir::HORIZONTAL);
    ScrollViewBar* hbar = across->getHorizontalScrollBar();
    ASSERT_NE(hbar, nullptr);
    EXPECT_EQ(hbar->getPosition(), Vec2(20, 5));
    EXPECT_FLOAT_EQ(hbar->getRotation(), 90.0f);
    across->jumpToPercentHorizontal(100);
    EXPECT_EQ(hbar->getPosition(), Vec2(65, 5));
    EXPECT_EQ(hbar->getCornerOffset(), Vec2(20, 5));
}

TEST_F(ScrollViewBarTest, ContentThatFitsHidesTheKnobOrTheBar)
{
    ScrollView* sv = makeBarView(Size(100, 100));
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    EXPECT_FALSE(bar->getKnob()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    sv->setScrollBarShowAsNecessary(true);
    sv->jumpToTop();
    sv->setInnerContainerSize(Size(100, 100));
    EXPECT_FALSE(bar->isVisible());
    sv->setInnerContainerSize(Size(100, 200));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->getKnob()->isVisible());
}

TEST_F(ScrollViewBarTest, AutoHideFadesAfterAScrollUnlessAFingerIsDown)
{
    ScrollView* sv = place(ScrollView::create(), Size(100, 100));
    sv->setInnerContainerSize(Size(100, 300));
    sv->setScrollBarEnabled(true);
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    auto shown = [bar] { return static_cast<int>(bar->getKnob()->getDisplayedOpacity()); };
    EXPECT_EQ(shown(), 0); // hidden until the first scroll
    sv->jumpToPercentVertical(50);
    EXPECT_EQ(shown(), 255);
    struct Step {
        float dt;
        int opacity;
    };
    for (const Step s : {Step{0.05f, 191}, Step{0.1f, 63}, Step{0.1f, 0}}) {
        bar->update(s.dt);
        EXPECT_EQ(shown(), s.opacity) << s.dt;
    }

    // A finger down holds the bar; lifting it restarts the whole fade.
    touchBegan(100, 100);
    touchMoved(100, 110);
    EXPECT_EQ(shown(), 255);
    bar->update(1.0f);
    EXPECT_EQ(shown(), 255);
    touchEnded(100, 110);
    bar->update(0.1f);
    EXPECT_EQ(shown(), 127);

    // The bar's own opacity shows at the next scroll only.
    sv->setScrollBarOpacity(100);
    EXPECT_EQ(sv->getScrollBarOpacity(), 100);
    EXPECT_EQ(shown(), 127);
    sv->jumpToTop();
    EXPECT_EQ(shown(), 100);

    // Turned off mid-fade, the bar shows and stays at its opacity.
    bar->update(0.1f);
    sv->setScrollBarAutoHideEnabled(false);
    EXPECT_EQ(shown(), 100);
    bar->update(1.0f);
    EXPECT_EQ(shown(), 100);
}

TEST_F(ScrollViewBarTest, BarDrawsOverTheClippedContent)
{
    constexpr std::uint32_t kRed = 0xFF0000FFu;
    constexpr std::uint32_t kBlack = 0x000000FFu;
    ScrollView* sv = makeBarView(Size(100, 300));
    sv->setScrollBarAutoHideEnabled(false);
    sv->setScrollBarOpacity(255);
    sv->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 300));
    sv->jumpToPercentVertical(100); // knob at the bottom: (137.5..152.5, 70..85)
    runFrames(1);
    EXPECT_EQ(colourAt(60, 140), kRed);
    EXPECT_EQ(colourAt(60, 160), kBlack); // content above the view is clipped
    EXPECT_EQ(colourAt(60, 40), kBlack);
    const std::uint32_t knob = colourAt(144, 77);
    EXPECT_NE(knob, kRed);
    EXPECT_NE(knob, kBlack);
    EXPECT_NE(colourAt(145, 110), kRed); // the track above the knob
    EXPECT_EQ(colourAt(120, 110), kRed); // beside the bar: the content
}

} // namespace
} // namespace e2d
