// The layout component: percentages and margins recorded by its setters,
// the refresh by edges, stretching and percentages, and the cascade to the
// children's components (through a page view's pages to their widgets).

#include "ui/layout/LayoutComponent.h"
#include "2d/core/Node.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "ui/core/Helper.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/PageView.h"

#include <gtest/gtest.h>

namespace e2d {
namespace {

using ui::LayoutComponent;
using H = LayoutComponent::HorizontalEdge;
using V = LayoutComponent::VerticalEdge;

// Drives a layout component bound to a plain node and checks the position, size, margins and
// percentages that result. SetUp builds a 200 x 100 parent holding a 40 x 20 owner anchored in its
// middle; the expected numbers follow from these sizes unless a test changes them. Setters act on
// the owner straight away and record derived values, while refreshLayout applies the stored values
// again. Several tests therefore move the owner between the two, to see what the refresh alone
// does.
class LayoutComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = Node::create();
        // The parent belongs to no scene, so the fixture holds it with its own reference until
        // TearDown.
        parent->retain();
        parent->setContentSize(Size(200, 100));
        owner = Node::create();
        owner->setContentSize(Size(40, 20));
        owner->setAnchorPoint(Vec2(0.5f, 0.5f));
        parent->addChild(owner);
        component = LayoutComponent::bindLayoutComponent(owner);
        ASSERT_NE(component, nullptr);
    }
    void TearDown() override
    {
        parent->release();
        // The cascade switch is shared by the whole process and one test turns it off; without
        // this, the tests that run later would inherit that state.
        ui::Helper::changeLayoutSystemActiveState(true);
        // No main loop runs here to drain the autorelease pool, so the objects made by the create
        // calls are let go by hand.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Node* parent = nullptr;
    // Not retained by the fixture: it is reached through the parent, so a test that detaches it
    // takes a reference of its own.
    Node* owner = nullptr;
    LayoutComponent* component = nullptr;
};

TEST_F(LayoutComponentTest, BindFindsOrAddsTheOneComponent)
{
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(owner), component);
    EXPECT_EQ(owner->getComponent("__ui_layout"), component);
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(nullptr), nullptr);
}

TEST_F(LayoutComponentTest, SetPositionRecordsPercentagesAndMargins)
{
    // The owner's box becomes (30..70, 20..40). That leaves 30 on the left, 200 - 70 = 130 on the
    // right, 20 below and 100 - 40 = 60 above; the percentages are 50 / 200 and 30 / 100.
    component->setPosition(Vec2(50, 30));
    EXPECT_EQ(owner->getPosition(), Vec2(50, 30));
    EXPECT_FLOAT_EQ(component->getPositionPercentX(), 0.25f);
    EXPECT_FLOAT_EQ(component->getPositionPercentY(), 0.3f);
    EXPECT_FLOAT_EQ(component->getLeftMargin(), 30.0f);
    EXPECT_FLOAT_EQ(component->getRightMargin(), 130.0f);
    EXPECT_FLOAT_EQ(component->getBottomMargin(), 20.0f);
    EXPECT_FLOAT_EQ(component->getTopMargin(), 60.0f);

    // A parent of width 0 with the x percentage in use: x and its
    // percentage become 0.
    parent->setContentSize(Size(0, 100));
    component->setPositionPercentXEnabled(true);
    component->setPosition(Vec2(50, 30));
    EXPECT_EQ(owner->getPosition(), Vec2(0, 30));
    EXPECT_EQ(component->getPositionPercentX(), 0.0f);
}

// Percentage and edge exclude each other on an axis, as do percentage size and stretching:
// switching one on switches its rival off. Code that needs a certain mode has to make its call
// last.
TEST_F(LayoutComponentTest, ExclusivePairs)
{
    component->setPositionPercentXEnabled(true);
    EXPECT_EQ(component->getHorizontalEdge(), H::None);
    component->setHorizontalEdge(H::Left);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
    component->setPositionPercentYEnabled(true);
    component->setVerticalEdge(V::Top);
    EXPECT_FALSE(component->isPositionPercentYEnabled());
    component->setPercentWidthEnabled(true);
    component->setStretchWidthEnabled(true);
    EXPECT_FALSE(component->isPercentWidthEnabled());
    component->setPercentWidthEnabled(true);
    EXPECT_FALSE(component->isStretchWidthEnabled());
    component->setStretchHeightEnabled(true);
    component->setUsingPercentContentSize(true);
    EXPECT_TRUE(component->getUsingPercentContentSize());
    EXPECT_TRUE(component->isStretchHeightEnabled()) << "setUsingPercentContentSize leaves stretching alone";
    // Unknown edges are refused.
    component->setHorizontalEdge(static_cast<H>(9));
    EXPECT_EQ(component->getHorizontalEdge(), H::Left);
}

TEST_F(LayoutComponentTest, RefreshByEdges)
{
    struct Case {
        const char* label;
        H h;
        V v;
        bool percentOnly;
        Vec2 position;
        Size size;
    };
    // Margins left 10, right 20, bottom 5, top 15; percent width 0.5 and
    // height 0.2 in use; position percentages 0.3 / 0.6 stored. Parent 200 x 100,
    // owner 40 x 20 anchored in the middle at (50, 50).
    const Case cases[] = {
        {"left and bottom", H::Left, V::Bottom, false, Vec2(60, 15), Size(100, 20)},
        {"right and top", H::Right, V::Top, false, Vec2(130, 75), Size(100, 20)},
        {"centre", H::Center, V::Center, false, Vec2(60, 60), Size(100, 20)},
        {"none", H::None, V::None, false, Vec2(50, 50), Size(100, 20)},
        {"edges skipped while percent only", H::Left, V::Top, true, Vec2(50, 50), Size(40, 20)},
    };
    // The component is reused from case to case, so each pass sets every input again.
    for (const Case& c : cases) {
        component->setHorizontalEdge(c.h);
        component->setVerticalEdge(c.v);
        component->setPercentWidthEnabled(true);
        component->setPercentWidth(0.5f);
        component->setPercentHeight(0.2f);
        component->setPositionPercentX(0.3f);
        component->setPositionPercentY(0.6f);
        // The setters above move the owner and re-measure the margins; put
        // both back.
        owner->setPosition(Vec2(50, 50));
        owner->setContentSize(Size(40, 20));
        // Margins are set after the owner has been put back, because the earlier setters measure
        // margins again and would overwrite them.
        component->setLeftMargin(10);
        component->setRightMargin(20);
        component->setBottomMargin(5);
        component->setTopMargin(15);
        component->setPercentOnlyEnabled(c.percentOnly);
        component->refreshLayout();
        // Compared by distance, because products with 0.3 and 0.6 are not exact in float.
        EXPECT_LT(owner->getPosition().distance(c.position), 1e-3f) << c.label;
        EXPECT_EQ(owner->getContentSize(), c.size) << c.label;
    }
}

TEST_F(LayoutComponentTest, CentreStretchClampsAtZero)
{
    parent->setContentSize(Size(100, 100));
    component->setHorizontalEdge(H::Center);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(30);
    component->setRightMargin(80);
    // The margins take 30 + 80 = 110 of a parent 100 wide, which leaves -10; the width stops at 0
    // and the owner sits at the left margin.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize().width, 0.0f);
    EXPECT_EQ(owner->getPosition().x, 30.0f);
}

TEST_F(LayoutComponentTest, PercentOnlyStillAppliesTheEdgelessAxes)
{
    component->setPercentOnlyEnabled(true);
    component->setPositionPercentXEnabled(true);
    component->setPositionPercentX(0.5f);
    component->setStretchHeightEnabled(true);
    component->setPercentHeight(0.9f);
    // The percentage setter has already moved the owner. Moving it away shows that the refresh
    // brings x back to 0.5 x 200 = 100, while y, which has no percentage in use, stays at 2.
    owner->setPosition(Vec2(1, 2));
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(100, 2));
    EXPECT_EQ(owner->getContentSize().height, 20.0f) << "no stretching while percent only";
}

TEST_F(LayoutComponentTest, InactiveOrOrphanedChangesNothing)
{
    component->setPositionPercentXEnabled(true);
    component->setPositionPercentX(0.5f);
    owner->setPosition(Vec2(1, 2));
    // While the component is inactive a refresh must not apply the stored 0.5, which would move x
    // to 100.
    component->setActiveEnabled(false);
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(1, 2));
    component->setActiveEnabled(true);
    // Holds the owner across its removal from the parent; the release at the end of the test is
    // the other half of the pair.
    owner->retain();
    owner->removeFromParent();
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(1, 2));
    // Without a parent the setters act on the owner alone.
    component->setSize(Size(7, 8));
    EXPECT_EQ(owner->getContentSize(), Size(7, 8));
    owner->release();
}

TEST_F(LayoutComponentTest, AnchorChangesKeepTheBox)
{
    owner->setPosition(Vec2(50, 50));
    const Rect before = owner->getBoundingBox();
    // The box is (30..70, 40..60), so with the anchor at its top left the position has to become
    // (30, 60) for the box to stay put.
    component->setAnchorPosition(Vec2(0, 1));
    EXPECT_EQ(owner->getAnchorPoint(), Vec2(0, 1));
    EXPECT_TRUE(owner->getBoundingBox().equals(before));
}

TEST_F(LayoutComponentTest, SizeSettersRecordPercentages)
{
    component->setSize(Size(50, 25));
    EXPECT_FLOAT_EQ(component->getPercentWidth(), 0.25f);
    EXPECT_FLOAT_EQ(component->getPercentHeight(), 0.25f);
    // Changes one axis only: 100 / 200 records 0.5, and the height keeps its 25.
    component->setSizeWidth(100);
    EXPECT_FLOAT_EQ(component->getPercentWidth(), 0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(100, 25));
    component->setPercentHeightEnabled(true);
    // Height follows 0.5 x 100 = 50. The width percentage of 0.1 is not switched on, so the width
    // stays 100 instead of becoming 20.
    component->setPercentContentSize(Vec2(0.1f, 0.5f));
    EXPECT_EQ(owner->getContentSize(), Size(100, 50)) << "only the height percentage is in use";
}

TEST_F(LayoutComponentTest, RefreshCascadesToTheChildrenUnlessSwitchedOff)
{
    Node* grandChild = Node::create();
    owner->addChild(grandChild);
    LayoutComponent* inner = LayoutComponent::bindLayoutComponent(grandChild);
    inner->setPositionPercentXEnabled(true);
    inner->setPositionPercentX(1.0f);
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(0.5f);
    // The owner becomes 0.5 x 200 = 100 wide, and the grandchild, pinned at 1.0 of that width,
    // moves to 100 in the same call.
    component->refreshLayout();
    EXPECT_EQ(grandChild->getPositionX(), 100.0f);

    ui::Helper::changeLayoutSystemActiveState(false);
    component->setPercentWidth(0.25f);
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize().width, 50.0f);
    // The owner shrank to 50, so a cascade would have moved the grandchild to 50; it stays at 100.
    EXPECT_EQ(grandChild->getPositionX(), 100.0f);
}

TEST_F(LayoutComponentTest, APageViewLaysOutItsPagesAndRefreshesTheWidgetsOnThem)
{
    ui::PageView* view = ui::PageView::create();
    ASSERT_NE(view, nullptr);
    view->setContentSize(Size(100, 50));
    parent->addChild(view);
    ui::Layout* page = ui::Layout::create();
    view->addPage(page);
    // Gives the page the view's width of 100 now, so that the percentage set below has a real
    // width to work with.
    view->forceDoLayout();
    Node* onPage = Node::create();
    page->addChild(onPage);
    LayoutComponent* pinned = LayoutComponent::bindLayoutComponent(onPage);
    pinned->setPositionPercentXEnabled(true);
    pinned->setPositionPercentX(0.5f);
    // 0.5 of the page's 100. Without this starting point, the 100 expected at the end would not
    // prove a move.
    ASSERT_EQ(onPage->getPositionX(), 50.0f);

    LayoutComponent* viewComponent = LayoutComponent::bindLayoutComponent(view);
    viewComponent->setPercentWidthEnabled(true);
    viewComponent->setPercentWidth(1.0f);
    // One call runs down three levels: the view takes 1.0 x 200, its page is laid out to 200, and
    // the node on the page moves to 0.5 x 200 = 100. The page has to be resized before the node is
    // placed, or the node would stay at 50.
    viewComponent->refreshLayout();
    EXPECT_EQ(view->getContentSize().width, 200.0f);
    EXPECT_EQ(page->getContentSize().width, 200.0f) << "the pages are laid out at once";
    EXPECT_EQ(onPage->getPositionX(), 100.0f) << "the widgets on the page follow it";
}

} // namespace
} // namespace e2d
