// Tab controls: which tab is selected and reported on insertion, tap,
// removal and explicit selection, the geometry of headers and containers
// per dock side, and the header's title.

#include "ui/SolidImageFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "base/PoolManager.h"
#include "ui/layout/Layout.h"
#include "ui/widgets/TabControl.h"
#include "ui/widgets/TabHeader.h"

namespace e2d {
namespace {

using ui::Layout;
using ui::TabControl;
using ui::TabHeader;
using Dock = TabControl::Dock;

// Exercises a tab control in a running scene and checks the state it leaves behind: selected
// index, header and container geometry, visibility and reported indices. makeTabs builds each
// control and hooks its listener to a shared string, so a test reads the whole history of reports
// as one text. Taps are injected at scene coordinates that follow from the control's fixed place
// at (20, 20). Teardown runs in a strict order, from scene children through the autorelease pool
// and font caches to the director.
class TabControlTest : public test::SolidImageFixture {
protected:
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // A skip inside the base SetUp returns from that function only, so it has to be tested
        // again here before the scene is used.
        if (IsSkipped())
            return;
        runScene();
    }

    // Labels and their atlases go before the director; the font library
    // after it.
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there may be no scene to empty.
        if (scene)
            scene->removeAllChildren();
        // Controls and headers made by create() can still be held by the autorelease pool;
        // clearing it releases their labels before the caches below are purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
        SolidImageFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // A 200 x 200 control at (20, 20) with `count` tabs, reporting into `reports`.
    TabControl* makeTabs(int count, Dock dock = Dock::TOP)
    {
        TabControl* tabs = TabControl::create();
        tabs->setAnchorPoint(Vec2::ZERO);
        tabs->setPosition(Vec2(20, 20));
        // The dock is set while the control has no tabs, so the headers are inserted under it
        // rather than moved to it later.
        tabs->setHeaderDockPlace(dock);
        scene->addChild(tabs);
        // Registered before the first insertion, because that insertion already selects a tab and
        // the report would otherwise be missed. The lambda captures the fixture, which outlives
        // the control since TearDown empties the scene.
        tabs->setTabChangedEventListener([this](int index, TabControl::EventType) {
            reports += (reports.empty() ? "" : " ") + std::to_string(index);
        });
        // Index i equals the current tab count, so each call appends at the end.
        for (int i = 0; i < count; ++i)
            tabs->insertTab(i, TabHeader::create(), Layout::create());
        return tabs;
    }

    // Reported indices in order of arrival, parted by spaces: selecting 1 and then 2 gives "1 2".
    // It grows until a test clears it, so expectations name the full history and not the last
    // report.
    std::string reports;
};

// Inserts three tabs and checks that only the one entering an empty control gets selected, then
// tries insertions in front, out of range and without a header.
TEST_F(TabControlTest, FirstTabIsSelectedAtOnceAndLaterOnesComeUnselected)
{
    TabControl* tabs = makeTabs(3);
    EXPECT_EQ(reports, "0");
    EXPECT_EQ(tabs->getSelectedTabIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        TabHeader* header = tabs->getTabHeader(i);
        const bool selected = i == 0;
        EXPECT_EQ(header->isSelected(), selected) << i;
        // The selected header is scaled to 1 plus the zoom, here 1.1, while the others stay at 1.
        EXPECT_FLOAT_EQ(header->getScale(), selected ? 1.1f : 1.0f) << i;
        // The selected header has the higher order, so where its enlarged edges overlap a
        // neighbour it is drawn on top.
        EXPECT_EQ(header->getLocalZOrder(), selected ? -1 : -2) << i;
        EXPECT_EQ(tabs->getTabContainer(i)->isVisible(), selected) << i;
        EXPECT_EQ(header->getIndexInTabControl(), i);
        // This default header size is what the positions in the later tests are computed from.
        EXPECT_EQ(header->getContentSize(), Size(50, 20));
    }
    // With three tabs, 3 is one past the end; a bad index gives null and is not clamped to a
    // neighbour.
    EXPECT_EQ(tabs->getTabHeader(3), nullptr);
    EXPECT_EQ(tabs->getTabHeader(-1), nullptr);
    EXPECT_EQ(tabs->getTabContainer(-1), nullptr);

    // Inserting in front moves the selection's index, not the selection.
    tabs->insertTab(0, TabHeader::create(), Layout::create());
    // The selected tab was pushed from 0 to 1 by the new one, and no report follows because the
    // selection itself did not change.
    EXPECT_EQ(tabs->getSelectedTabIndex(), 1);
    // These three are refused: -1 and 9 lie outside the places 0 to 4 of a four-tab control, and
    // the last has no header. The count therefore stays at 3 + 1 = 4.
    tabs->insertTab(-1, TabHeader::create(), Layout::create());
    tabs->insertTab(9, TabHeader::create(), Layout::create());
    tabs->insertTab(0, nullptr, Layout::create());
    EXPECT_EQ(tabs->getTabCount(), 4u);
    EXPECT_EQ(reports, "0");
}

// Taps header centres one after another on the same control, then compares selecting by index with
// selecting by header.
TEST_F(TabControlTest, TapsSelectUnselectedHeadersOnly)
{
    TabControl* tabs = makeTabs(3); // headers at x 20..70, 70..120, 120..170, y 200..220
    // The expected reports are the whole string so far, so an entry equal to the one before it
    // means that the tap reported nothing.
    struct Step {
        float x;
        const char* reports;
        int selected;
    };
    // The steps build on each other and cannot be reordered: the second tap at 95 does nothing
    // only because the first one already selected header 1.
    const Step steps[] = {
        {95, "1", 1},                                         // header 1
        {95, "1", 1},                                         // already selected: nothing
        {145, "1 2", 2}, {45, "1 2 0", 0}, {300, "1 2 0", 0}, // off the headers
    };
    // Drops the "0" reported when the first tab was inserted.
    reports.clear();
    for (const Step& s : steps) {
        // The control's top edge is at 20 + 200 = 220 and the headers are 20 high, so y 210 runs
        // through their middle.
        tap(s.x, 210);
        EXPECT_EQ(reports, s.reports) << s.x;
        EXPECT_EQ(tabs->getSelectedTabIndex(), s.selected) << s.x;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->getTabContainer(i)->isVisible(), i == s.selected) << s.x << " " << i;
    }
    // Explicit selection reports even an unchanged tab; by header only a change.
    tabs->setSelectTab(0);
    EXPECT_EQ(reports, "1 2 0 0");
    tabs->setSelectTab(tabs->getTabHeader(0));
    EXPECT_EQ(reports, "1 2 0 0");
    tabs->setSelectTab(tabs->getTabHeader(2));
    EXPECT_EQ(reports, "1 2 0 0 2");
    // An index beyond the last tab clears the selection, and that is reported as -1 rather than
    // ignored.
    tabs->setSelectTab(7);
    EXPECT_EQ(reports, "1 2 0 0 2 -1");
    EXPECT_EQ(tabs->getSelectedTabIndex(), -1);
}

// Checks the same expected geometry for two routes to each dock, then follows changes of header
// size, control size and zoom on one top-docked control.
TEST_F(TabControlTest, HeadersAndContainersFollowTheDock)
{
    // Positions are in the control's own space, and a header's position is that of its anchor
    // point, so the two have to be read together.
    struct Case {
        Dock dock;
        Vec2 headers[3];
        Vec2 anchor;
        Vec2 containerPosition;
        Size containerSize;
    };
    // Worked for 50 x 20 headers in a 200 x 200 control: on top, header i sits at x 25 + 50i and y
    // 200 - 20 = 180; on the left, at x 50 and y 190 - 20i. The anchor lies on the edge facing the
    // container, so zooming a selected header leaves that edge in place. Containers get what
    // remains, 200 x 180 or 150 x 200.
    const Case cases[] = {
        {Dock::TOP, {Vec2(25, 180), Vec2(75, 180), Vec2(125, 180)}, Vec2(0.5f, 0), Vec2(0, 0), Size(200, 180)},
        {Dock::LEFT, {Vec2(50, 190), Vec2(50, 170), Vec2(50, 150)}, Vec2(1, 0.5f), Vec2(50, 0), Size(150, 200)},
        {Dock::BOTTOM, {Vec2(25, 20), Vec2(75, 20), Vec2(125, 20)}, Vec2(0.5f, 1), Vec2(0, 20), Size(200, 180)},
        {Dock::RIGHT, {Vec2(150, 190), Vec2(150, 170), Vec2(150, 150)}, Vec2(0, 0.5f), Vec2(0, 0), Size(150, 200)},
    };
    for (const Case& c : cases) {
        // The first pass docks before the tabs exist and then sets the same dock again; the second
        // inserts under the top dock and moves the tabs afterwards.
        for (bool dockFirst : {true, false}) {
            TabControl* tabs = makeTabs(3, dockFirst ? c.dock : Dock::TOP);
            tabs->setHeaderDockPlace(c.dock);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(tabs->getTabHeader(i)->getPosition(), c.headers[i]) << static_cast<int>(c.dock) << i;
                EXPECT_EQ(tabs->getTabHeader(i)->getAnchorPoint(), c.anchor) << static_cast<int>(c.dock);
                EXPECT_EQ(tabs->getTabContainer(i)->getPosition(), c.containerPosition);
                EXPECT_EQ(tabs->getTabContainer(i)->getContentSize(), c.containerSize);
            }
            // Takes the control out before the next one is placed at the same spot.
            tabs->removeFromParent();
        }
    }

    // With the top dock a new header height resizes the containers only.
    TabControl* tabs = makeTabs(2);
    tabs->setHeaderHeight(30.7f);
    // The height is cut to a whole number, so the container below is 200 - 30 = 170 high.
    EXPECT_EQ(tabs->getHeaderHeight(), 30);
    EXPECT_EQ(tabs->getTabHeader(1)->getPosition(), Vec2(75, 180));
    EXPECT_EQ(tabs->getTabContainer(1)->getContentSize(), Size(200, 170));
    // A new width does lay out the headers again, and the pending height shows up with it: header
    // 1 moves to x 40 * 1.5 = 60 and y 200 - 30 = 170.
    tabs->setHeaderWidth(40);
    EXPECT_EQ(tabs->getTabHeader(1)->getPosition(), Vec2(60, 170));
    tabs->setContentSize(Size(100, 100));
    EXPECT_EQ(tabs->getTabContainer(0)->getContentSize(), Size(100, 70));

    // The zoom is added to 1 and reaches the selected header at once, giving 1.5; the unselected
    // one is untouched.
    tabs->setHeaderSelectedZoom(0.5f);
    EXPECT_FLOAT_EQ(tabs->getTabHeader(0)->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(tabs->getTabHeader(1)->getScale(), 1.0f);
}

// Removes the selected tab, then destroys the control, each time holding on to a header to see
// that it was detached.
TEST_F(TabControlTest, RemovingTabsDetachesTheirHeaders)
{
    TabControl* tabs = makeTabs(3);
    tabs->setSelectTab(1);
    reports.clear();
    TabHeader* removed = tabs->getTabHeader(1);
    // Keeps the header alive after the control lets go of it, so that it can still be inspected;
    // the release further down balances this.
    removed->retain();
    tabs->removeTab(1);
    EXPECT_EQ(reports, ""); // removing the selection reports nothing
    // No neighbour takes over the selection.
    EXPECT_EQ(tabs->getSelectedTabIndex(), -1);
    EXPECT_EQ(removed->getIndexInTabControl(), -1);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(tabs->getTabCount(), 2u);
    // The former third tab is now at index 1 and closes the gap, moving to the second slot at 25 +
    // 50 = 75.
    EXPECT_EQ(tabs->getTabHeader(1)->getPosition(), Vec2(75, 180));
    // With two tabs left, -1 and 2 are both out of range and remove nothing.
    tabs->removeTab(-1);
    tabs->removeTab(2);
    EXPECT_EQ(tabs->getTabCount(), 2u);
    removed->release();

    // A header that outlives its control reports to nobody.
    TabHeader* survivor = tabs->getTabHeader(0);
    survivor->retain();
    tabs->removeFromParent();
    // Drops the reference the pool may still hold from create(), so the control is destroyed here
    // and not only in TearDown.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(survivor->getIndexInTabControl(), -1);
    survivor->release();
}

// Takes one header through three kinds of title font, then puts it in a control to compare the
// header size with the image's own size.
TEST_F(TabControlTest, HeaderTitleAndTextureSizes)
{
    // The 30 x 10 image differs from the 50 x 20 header size in both directions, so the two sizing
    // modes cannot be confused.
    writeSolid("tab.png", 30, 10, 0xFF0000FFu);
    writeSolid("title.png", 32, 16, 0xFFFFFFFFu);
    tree.write("Title.FNT", "info face=\"White\" size=16 bold=0 italic=0 padding=0,0,0,0\n"
                            "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\n"
                            "page id=0 file=\"title.png\"\n"
                            "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12 page=0\n");
    TabHeader* header = TabHeader::create("Tab", "tab.png", "");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getTitleText(), "Tab");
    EXPECT_EQ(header->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FALSE(header->getRendererFrontCross()->isVisible());
    EXPECT_EQ(header->getTitleColor(), Color4B(255, 255, 255, 255));
    header->setTitleColor(Color4B(1, 2, 3, 4));
    EXPECT_EQ(header->getTitleColor(), Color4B(1, 2, 3, 4));

    header->setTitleFontName("Title.FNT"); // the extension test ignores case
    EXPECT_EQ(header->getTitleFontType(), TabHeader::FontType::BMF);
    EXPECT_EQ(header->getTitleFontName(), "Title.FNT");
    // The size is stored even while a bitmap font is in use, and the system font chosen below
    // picks it up.
    header->setTitleFontSize(20);
    EXPECT_FLOAT_EQ(header->getTitleFontSize(), 20.0f);
    // A name that is no font file is taken as a system font name and kept as given.
    header->setTitleFontName("no such font");
    EXPECT_EQ(header->getTitleFontType(), TabHeader::FontType::SYSTEM);
    EXPECT_EQ(header->getTitleFontName(), "no such font");
    EXPECT_FLOAT_EQ(header->getTitleRenderer()->getSystemFontSize(), 20.0f);

    // Headers take the header size, or keep their image's when the control says so.
    TabControl* tabs = makeTabs(0);
    tabs->insertTab(0, header, Layout::create());
    EXPECT_EQ(header->getContentSize(), Size(50, 20));
    EXPECT_EQ(header->getTitleRenderer()->getPosition(), Vec2(25, 10));
    // The background is stretched from the image's 30 points to the header's 50, a factor of about
    // 1.67.
    EXPECT_FLOAT_EQ(header->getRendererBackground()->getScaleX(), 50.0f / 30.0f);
    // The control's flag works opposite to the header's: passing false here turns the header's own
    // flag on, and the header goes back to its image's 30 x 10 without scaling.
    tabs->ignoreHeadersTextureSize(false);
    EXPECT_TRUE(header->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(header->getContentSize(), Size(30, 10));
    EXPECT_FLOAT_EQ(header->getRendererBackground()->getScaleX(), 1.0f);

    // Clones are plain widgets.
    EXPECT_EQ(header->clone()->getDescription(), "Widget");
    EXPECT_EQ(tabs->clone()->getDescription(), "Widget");
}

} // namespace
} // namespace e2d
