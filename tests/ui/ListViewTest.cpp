// List views: the margins each item gets, the inner size, selection under
// insertion, removal and touch, jumps and scrolls to items, and magnetic
// snapping after a drag.

#include "ui/ScrollFixture.h"

#include "ui/layout/LinearLayoutParameter.h"
#include "ui/scrolling/ListView.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace e2d {
namespace {

using test::RecordingWidget;
using ui::LinearLayoutParameter;
using ui::ListView;
using ui::Margin;
using ui::Widget;
using ListDir = ui::ScrollView::Direction;

// Exercises ListView on lists of equal-sized items in a 100 x 100 view, so that positions can be
// worked out by hand. The inner container's coordinates start at its bottom: the first item of a
// vertical list has the highest y, and the container's y is negative while the view is above the
// end. Selection events from each list built by the helper are appended to one string, which tests
// compare after each action. Many tests call a jump or doLayout before reading margins or
// positions. Steps and table rows often build on the state left by the ones before.
class ListViewTest : public test::ScrollFixture {
protected:
    // A 100 x 100 list at (50, 50) of `count` items of `itemSize`.
    ListView* makeList(int count, const Size& itemSize = Size(40, 50), ListDir direction = ListDir::VERTICAL)
    {
        ListView* list = place(ListView::create(), Size(100, 100));
        list->setDirection(direction);
        for (int i = 0; i < count; ++i)
            list->pushBackCustomItem(RecordingWidget::create(itemSize));
        // Attached after the items are pushed, so the string holds only what happens later. Each
        // event adds its numeric value as one digit: in these tests a touch going down gives 0,
        // while a touch ending or an index set from code gives 1.
        list->addEventListener(
            [this](Ref*, ListView::EventType type) { selections += std::to_string(static_cast<int>(type)); });
        return list;
    }

    // Follows the layout parameter without a check, so the item must already be in a list or have
    // been given a parameter.
    static Margin marginOf(Widget* item) { return item->getLayoutParameter()->getMargin(); }

    std::string selections;
};

TEST_F(ListViewTest, ItemsGetMarginsFromPaddingsAndTheItemMargin)
{
    // Margins and padding are both in the order left, top, right, bottom. Along the list's
    // direction the first item takes the leading padding, later ones take the item margin, and
    // only the last takes the trailing padding. Across it, each item takes both paddings.
    struct Case {
        ListDir direction;
        Size itemSize;
        Margin margins[3];
        Size inner;
    };
    // For the vertical row the height is 6 + 8 padding, two gaps of 10 and three items of 50, 184
    // in all, while the width stays that of the list. The horizontal row is 182 wide by the same
    // sum.
    const Case cases[] = {
        {ListDir::VERTICAL,
         Size(40, 50),
         {Margin(5, 6, 7, 0), Margin(5, 10, 7, 0), Margin(5, 10, 7, 8)},
         Size(100, 6 + 8 + 20 + 150)},
        {ListDir::HORIZONTAL,
         Size(50, 40),
         {Margin(5, 6, 0, 8), Margin(10, 6, 0, 8), Margin(10, 6, 7, 8)},
         Size(5 + 7 + 20 + 150, 100)},
    };
    for (const Case& c : cases) {
        ListView* list = makeList(3, c.itemSize, c.direction);
        list->setItemsMargin(10);
        list->setPadding(5, 6, 7, 8);
        list->jumpToTopLeft(); // lays out
        list->doLayout();
        for (int i = 0; i < 3; ++i) {
            const Margin m = marginOf(list->getItem(i));
            const Margin& e = c.margins[i];
            EXPECT_TRUE(m.left == e.left && m.top == e.top && m.right == e.right && m.bottom == e.bottom)
                << i << ": " << m.left << " " << m.top << " " << m.right << " " << m.bottom;
        }
        EXPECT_EQ(list->getInnerContainerSize(), c.inner);
        // Taken out before the next row, which puts its own list at the same place.
        list->removeFromParent();
    }

    // Three 50-high items, margin 10, paddings 5: 180 high, the first item 5 below the top.
    ListView* list = makeList(3);
    list->setItemsMargin(10);
    list->setPadding(5, 5, 5, 5);
    list->jumpToTop();
    // The height is 150 of items, 20 of gaps and 10 of padding. The first item's top is at 180 - 5
    // = 175, and showing the top of the container in a 100-high view puts it at 100 - 180 = -80.
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 180));
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), 175.0f);
    EXPECT_FLOAT_EQ(list->getItem(2)->getBottomBoundary(), 5.0f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -80.0f);
}

// Counts the colours and opacities cascaded into it.
class TintCountingWidget : public Widget {
public:
    // Follows the usual two-step creation: a failed init deletes the widget and gives null. On
    // success it is autoreleased, so it must be added to a parent or retained to outlive the
    // current pool.
    static TintCountingWidget* create()
    {
        auto* widget = new TintCountingWidget();
        if (!widget->init()) {
            delete widget;
            return nullptr;
        }
        widget->autorelease();
        return widget;
    }
    // Counts the call, then passes it to the base class, so the displayed colour is still worked
    // out as for an ordinary widget. The opacity override works the same way.
    void updateDisplayedColor(const Color3B& parentColor) override
    {
        ++colorTints;
        Widget::updateDisplayedColor(parentColor);
    }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override
    {
        ++opacityTints;
        Widget::updateDisplayedOpacity(parentOpacity);
    }

    int colorTints = 0;
    int opacityTints = 0;
};

TEST_F(ListViewTest, FillingAListTintsEachItemOnceWhateverItsLength)
{
    // The inner container cascades its colour and opacity to the items.
    ListView* list = makeList(0);
    // Tinted before any item exists, so each item must receive these values through its own push.
    list->getInnerContainer()->setColor(Color3B(200, 100, 50));
    list->getInnerContainer()->setOpacity(128);
    std::vector<TintCountingWidget*> items;
    for (int i = 0; i < 300; ++i) {
        items.push_back(TintCountingWidget::create());
        list->pushBackCustomItem(items.back());
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        // Exactly one is the point: if each push tinted the whole container again, the first item
        // would reach 300 calls and filling would take quadratic time.
        EXPECT_EQ(items[i]->colorTints, 1);
        EXPECT_EQ(items[i]->opacityTints, 1);
        EXPECT_EQ(items[i]->getDisplayedColor(), Color3B(200, 100, 50));
        EXPECT_EQ(items[i]->getDisplayedOpacity(), 128);
        EXPECT_EQ(list->getIndex(items[i]), static_cast<std::int64_t>(i));
    }

    // A change in the list reaches every item again, and the next push
    // cascades whole.
    items[5]->setOpacity(100);
    list->getInnerContainer()->setColor(Color3B(100, 100, 100));
    auto* late = TintCountingWidget::create();
    list->pushBackCustomItem(late);
    // The first item had one call of each kind before, so the colour change and the push together
    // may add just one more of each.
    EXPECT_EQ(items[0]->colorTints, 2);
    EXPECT_EQ(items[0]->opacityTints, 2);
    EXPECT_EQ(items[5]->getDisplayedOpacity(), 50); // 100 * 128 / 255
    EXPECT_EQ(late->getDisplayedColor(), Color3B(100, 100, 100));
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(ListViewTest, AnItemPushedIntoAListTintedFromAboveGetsWhatAWholeCascadeGives)
{
    // The list does not cascade; a node above that does is tinted red once
    // the list is under it, and the list tints its inner container (a
    // protected child) and so the items. A whole cascade of the container
    // starts again from the list's white.
    ListView* list = makeList(1);
    Node* above = Node::create();
    above->setCascadeColorEnabled(true);
    above->setCascadeOpacityEnabled(true);
    scene->addChild(above);
    // Removing the list could drop its last reference and destroy it. The extra reference keeps it
    // alive until the new parent holds it, and is then given back.
    list->retain();
    list->removeFromParent();
    above->addChild(list);
    list->release();
    list->pushBackCustomItem(RecordingWidget::create(Size(40, 50)));
    above->setColor(Color3B(255, 0, 0));
    above->setOpacity(100);
    // Confirms that the tint from above really arrived. Without this, finding white at the end
    // would prove nothing about the push.
    ASSERT_EQ(list->getInnerContainer()->getDisplayedColor(), Color3B(255, 0, 0));
    ASSERT_EQ(list->getItem(0)->getDisplayedOpacity(), 100);

    list->pushBackCustomItem(RecordingWidget::create(Size(40, 50)));
    // Gathers the container and its three items, one from the helper and two pushed here, which
    // makes the four checked below. Items already tinted red must turn white again along with the
    // new one.
    std::vector<Node*> tinted{list->getInnerContainer()};
    for (Widget* item : list->getItems())
        tinted.push_back(item);
    ASSERT_EQ(tinted.size(), 4u);
    for (Node* node : tinted) {
        EXPECT_EQ(node->getDisplayedColor(), Color3B::WHITE);
        EXPECT_EQ(node->getDisplayedOpacity(), 255);
    }
}

TEST_F(ListViewTest, GravityMapsToTheItemsLinearGravity)
{
    using LG = LinearLayoutParameter::LinearGravity;
    struct Case {
        ListDir direction;
        ListView::Gravity gravity;
        LG expected;
    };
    const Case cases[] = {
        {ListDir::VERTICAL, ListView::Gravity::LEFT, LG::LEFT},
        {ListDir::VERTICAL, ListView::Gravity::RIGHT, LG::RIGHT},
        {ListDir::VERTICAL, ListView::Gravity::CENTER_HORIZONTAL, LG::CENTER_HORIZONTAL},
        {ListDir::HORIZONTAL, ListView::Gravity::TOP, LG::TOP},
        {ListDir::HORIZONTAL, ListView::Gravity::BOTTOM, LG::BOTTOM},
        {ListDir::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL, LG::CENTER_VERTICAL},
    };
    for (const Case& c : cases) {
        ListView* list = makeList(2, Size(40, 40), c.direction);
        list->setGravity(c.gravity);
        // The gravity reaches the items' parameters during layout, so reading them before this
        // pass could show the old value.
        list->doLayout();
        // Gravity belongs to the linear parameter, not to its base class, hence the cast. The
        // second item is read, to show that the setting is not limited to the first.
        auto* p = dynamic_cast<LinearLayoutParameter*>(list->getItem(1)->getLayoutParameter());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getGravity(), c.expected) << static_cast<int>(c.gravity);
        list->removeFromParent();
    }
    // A right-aligned item of a vertical list ends at the list's right edge.
    ListView* list = makeList(1);
    list->setGravity(ListView::Gravity::RIGHT);
    list->jumpToTop();
    // The item is 40 wide in a 100-wide list, so it spans x 60 to 100.
    EXPECT_FLOAT_EQ(list->getItem(0)->getRightBoundary(), 100.0f);
}

TEST_F(ListViewTest, SelectionFollowsInsertionAndRemoval)
{
    ListView* list = makeList(3);
    Widget* a = list->getItem(0);
    // Selecting from code also notifies the listener, and adds the single digit that must still
    // stand alone after all the steps below.
    list->setCurSelectedIndex(2);
    EXPECT_EQ(selections, "1");
    struct Step {
        const char* label;
        std::function<void()> action;
        std::int64_t selected;
        std::size_t count;
    };
    // Each step starts from the state left by the one before, so the rows cannot be reordered. The
    // selection begins at 2 of three items, moves to 3 when one is inserted in front, and returns
    // to 2 when that one is removed. Inserting at 4, the current size, appends; -1 and 9 are
    // refused. Removing the selected item clears the selection to -1 instead of passing it to a
    // neighbour.
    const Step steps[] = {
        {"insert before", [&] { list->insertCustomItem(RecordingWidget::create(), 0); }, 3, 4},
        {"insert after", [&] { list->insertCustomItem(RecordingWidget::create(), 4); }, 3, 5},
        {"insert at -1", [&] { list->insertCustomItem(RecordingWidget::create(), -1); }, 3, 5},
        {"insert past the end", [&] { list->insertCustomItem(RecordingWidget::create(), 9); }, 3, 5},
        {"remove before", [&] { list->removeItem(0); }, 2, 4},
        {"remove out of range", [&] { list->removeItem(7); }, 2, 4},
        {"remove the selected", [&] { list->removeItem(2); }, -1, 3},
        {"select out of range", [&] { list->setCurSelectedIndex(3); }, -1, 3},
        {"remove last", [&] { list->removeLastItem(); }, -1, 2},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(list->getCurSelectedIndex(), s.selected) << s.label;
        EXPECT_EQ(list->getItems().size(), s.count) << s.label;
        // Items are kept both in the item list and among the children, and every insertion or
        // removal must change the two together.
        EXPECT_EQ(list->getChildrenCount(), s.count) << s.label;
        for (std::size_t i = 0; i < list->getItems().size(); ++i)
            EXPECT_EQ(list->getIndex(list->getItem(static_cast<std::int64_t>(i))), static_cast<std::int64_t>(i))
                << s.label;
    }
    // The original first item was pushed to index 1 by the first step and came back when the
    // newcomer was removed.
    EXPECT_EQ(list->getIndex(a), 0);
    EXPECT_EQ(list->getItem(-1), nullptr);
    // Moving or clearing the selected index through insertion and removal sends no event, and
    // neither does a refused selection.
    EXPECT_EQ(selections, "1");

    // Default items are clones of the model; without a model nothing happens.
    list->insertDefaultItem(0);
    list->pushBackDefaultItem();
    EXPECT_EQ(list->getItems().size(), 2u);
    list->setItemModel(RecordingWidget::create(Size(30, 20)));
    list->pushBackDefaultItem();
    list->insertDefaultItem(0);
    ASSERT_EQ(list->getItems().size(), 4u);
    EXPECT_EQ(list->getItem(0)->getContentSize(), Size(30, 20));
    // One clone was pushed to the end and one inserted at the front, around the two older items,
    // so the pushed one is now at index 3.
    EXPECT_EQ(list->getItem(3)->getContentSize(), Size(30, 20));
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getChildrenCount(), 0u);
}

TEST_F(ListViewTest, TouchesSelectItemsButMovesDoNot)
{
    ListView* list = makeList(2); // item 0 on screen (80..120, 100..150), item 1 (80..120, 50..100)
    // Centres the 40-wide items in the 100-wide list, 30 in from its left edge at 50, which gives
    // the screen range 80 to 120 that the touches aim at.
    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    list->jumpToTop();
    runFrames(1);
    touchBegan(100, 75);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    // The selection changes as soon as the touch goes down, not when it is lifted.
    EXPECT_EQ(selections, "0");
    touchMoved(100, 76);
    EXPECT_EQ(selections, "0");
    touchEnded(100, 76);
    EXPECT_EQ(selections, "01");
    touchBegan(100, 125);
    touchEnded(100, 125);
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    EXPECT_EQ(selections, "0101");
}

TEST_F(ListViewTest, JumpsAndScrollsBringItemsIntoView)
{
    ListView* list = makeList(10); // inner 500 high; item i spans 450 - 50 i .. 500 - 50 i
    list->jumpToTop();
    // At the top the view centre is at inner y 450, the border shared by items 0 and 1, and the
    // tie goes to item 0.
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(0));
    EXPECT_EQ(list->getTopmostItemInCurrentView(), list->getItem(0));
    // Leftmost and rightmost have no meaning in a vertical list, so both give null.
    EXPECT_EQ(list->getLeftmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getRightmostItemInCurrentView(), nullptr);
    struct Case {
        std::int64_t index;
        Vec2 ratio;
        Vec2 anchor;
        float innerY;
    };
    // The container's y is 100 times the ratio minus the anchored point of the item, kept within
    // -400 to 0. Item 5 spans 200 to 250, so centring it gives 50 - 225 = -175. Centring item 0
    // would need 50 - 475 = -425 and is held at -400. Aligning the top of item 9 would need 100 -
    // 50 = 50 and is held at 0. The last row relies on that 0 to show that nothing moved.
    const Case cases[] = {
        {5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -175},
        {5, Vec2(0, 0), Vec2(0, 0), -200},
        {0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -400}, // kept inside the edges
        {9, Vec2(0, 1), Vec2(0, 1), 0},
        {10, Vec2(0, 0), Vec2(0, 0), 0}, // out of range: unchanged
    };
    for (const Case& c : cases) {
        list->jumpToItem(c.index, c.ratio, c.anchor);
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, c.innerY) << c.index;
    }
    EXPECT_EQ(list->getBottommostItemInCurrentView(), list->getItem(9));

    // An index outside the list must not even start a scroll.
    list->scrollToItem(-1, Vec2::ZERO, Vec2::ZERO);
    EXPECT_FALSE(list->isAutoScrolling());
    list->setScrollDuration(-1);
    // The negative duration is not taken over; the getter still gives one second.
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 1.0f);
    list->setScrollDuration(0.5f);
    list->scrollToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(list->isAutoScrolling());
    // One step as long as the whole duration finishes the scroll, which ends where the matching
    // jump did.
    list->update(0.5f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -175.0f);
}

TEST_F(ListViewTest, MagnetCentresTheNearestItemAfterADrag)
{
    ListView* list = makeList(10);
    list->jumpToTop(); // -400
    list->setMagneticType(ListView::MagneticType::CENTER);
    // Snapping at once: the view centre (inner y 450) is between items 0 and 1; item 0 wins.
    list->update(1.0f);
    // Centring item 0, whose centre is at 475, takes 50 - 475 = -425. That is 25 beyond the -400
    // at which a jump stops, so the magnet may leave a gap at the edge.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -425.0f);
    // Slow drag up by 50: the centre lies at 425 then, on item 1 (centre 425).
    touchBegan(100, 60);
    // The pauses keep the drag slow, including one just before the release, so that little speed
    // is left over when the finger lifts.
    wait(300);
    touchMoved(100, 80);
    wait(300);
    touchMoved(100, 107);
    wait(300);
    touchEnded(100, 107);
    // The touch went from y 60 to 107, so the container moved by 47, from -425 to -378. The view
    // centre is then at 428, inside item 1, which spans 400 to 450.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -378.0f);
    ASSERT_TRUE(list->isAutoScrolling());
    // A full second is enough to finish the snap to 50 - 425 = -375, which puts item 1 exactly in
    // the middle.
    list->update(1.0f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -375.0f);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(1));
}

TEST_F(ListViewTest, DirectionOutsideTheEnumerationChangesNothing)
{
    ListView* list = makeList(1);
    list->setDirection(static_cast<ListDir>(5));
    EXPECT_EQ(list->getDirection(), ListDir::VERTICAL);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::VERTICAL);
    list->setDirection(ListDir::HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    // Set after HORIZONTAL on purpose: BOTH leaves the layout type as it was, and from VERTICAL
    // this could not be told from a reset to the initial type.
    list->setDirection(ListDir::BOTH);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::HORIZONTAL);
}

TEST_F(ListViewTest, CloneCopiesItemsMarginAndGravity)
{
    ListView* list = makeList(3);
    list->setItemsMargin(4);
    list->setGravity(ListView::Gravity::RIGHT);
    list->setPadding(1, 2, 3, 4);
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    // Exactly three: items are also children, so a clone that copied both lists would end up with
    // six.
    EXPECT_EQ(copy->getItems().size(), 3u);
    EXPECT_EQ(copy->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 4.0f);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    // Padding is not carried over: the source has 2 at the top, the clone 0.
    EXPECT_FLOAT_EQ(copy->getTopPadding(), 0.0f);
    // The items are cloned as well, so changing one in the copy leaves the source's item alone.
    EXPECT_NE(copy->getItem(0), list->getItem(0));
}

} // namespace
} // namespace e2d
