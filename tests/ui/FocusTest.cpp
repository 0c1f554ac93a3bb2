// Focus: announcements, the base search, directional-pad navigation and
// the search tables across nested linear Layouts.

#include "ui/UIFixture.h"

#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerFocus.h"
#include "ui/layout/HBox.h"
#include "ui/layout/VBox.h"

#include <map>

namespace e2d {
namespace {

using ui::HBox;
using ui::Layout;
using ui::VBox;
using ui::Widget;
using Dir = Widget::FocusDirection;

// Runs every test in a live scene with one listener that appends each (lost, got) pair to
// `announced`, so a test can check both who holds the focus and what was reported on the way.
// Widgets come from `leaf` or, in a nested layout, from `grid`, and are laid out by hand before a
// search, since no frame is run in between. Focus then moves by a direct call or by a key event
// sent through the dispatcher. The focused widget is state shared by all widgets, so tests that
// build several trees destroy the old one first.
class FocusTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before the scene and director are used. The listener then stays null, which
        // TearDown allows for.
        if (IsSkipped())
            return;
        runScene();
        focusListener = EventListenerFocus::create();
        focusListener->onFocusChanged = [this](Widget* lost, Widget* got) { announced.emplace_back(lost, got); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(focusListener, 1);
    }
    void TearDown() override
    {
        // The listener's callback captures this fixture, and no node owns the registration, so it
        // is taken out by hand while the director still exists and before the base class tears
        // down.
        if (focusListener && Director::hasInstance())
            director->getEventDispatcher()->removeEventListener(focusListener);
        UIFixture::TearDown();
    }

    Widget* leaf(const std::string& name)
    {
        Widget* w = Widget::create();
        // Turned off before the size is set, so that the explicit 80 by 80 is what the layouts
        // work with.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(80, 80));
        w->setName(name);
        return w;
    }

    // An HBox filling the window with two VBoxes of two widgets each:
    //   a c
    //   b d
    HBox* grid()
    {
        HBox* row = HBox::create(Size(256, 256));
        row->setName("row");
        for (const char* names : {"ab", "cd"}) {
            VBox* column = VBox::create(Size(100, 200));
            column->setName(std::string("column ") + names);
            column->addChild(leaf(std::string(1, names[0])));
            column->addChild(leaf(std::string(1, names[1])));
            row->addChild(column);
            // Plain pointers that own nothing: they hold only until the row is destroyed, and the
            // next call overwrites the same four keys.
            widgets[names[0]] = static_cast<Widget*>(column->getChildren().at(0));
            widgets[names[1]] = static_cast<Widget*>(column->getChildren().at(1));
        }
        scene->addChild(row);
        // Outer before inner: the row places its columns, then each column places its own two
        // widgets, so the search has positions to compare.
        row->forceDoLayout();
        for (Node* column : row->getChildren())
            static_cast<Layout*>(column)->forceDoLayout();
        return row;
    }

    std::string nameOf(Widget* w) const { return w ? w->getName() : "null"; }

    // Sends the press only, with no release, and takes the raw code. The event can live on the
    // stack because dispatching finishes before this returns.
    void pressKey(int code)
    {
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(code), true);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    EventListenerFocus* focusListener = nullptr;
    std::vector<std::pair<Widget*, Widget*>> announced;
    std::map<char, Widget*> widgets;
};

TEST_F(FocusTest, RequestFocusAnnouncesChangesOnly)
{
    Widget* a = leaf("a");
    Widget* b = leaf("b");
    scene->addChild(a);
    scene->addChild(b);
    a->requestFocus();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], std::make_pair(static_cast<Widget*>(nullptr), a));
    a->requestFocus();
    EXPECT_EQ(announced.size(), 1u);
    b->requestFocus();
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], std::make_pair(a, b));
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    // A losing widget that is not focused is replaced by the focused one.
    Widget* c = leaf("c");
    scene->addChild(c);
    // The caller names a as the loser, but b holds the focus at this point, so the pair announced
    // is (b, c).
    c->dispatchFocusEvent(a, c);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[2], std::make_pair(b, c));
    c->dispatchFocusEvent(c, c);
    EXPECT_EQ(announced.size(), 3u);
}

TEST_F(FocusTest, NextFocusCallbackDecidesAndRunsTwice)
{
    Widget* a = leaf("a");
    Widget* target = leaf("target");
    scene->addChild(a);
    scene->addChild(target);
    a->setFocused(true);
    int calls = 0;
    a->onNextFocusedWidget = [&](Dir direction) {
        ++calls;
        return direction == Dir::DOWN ? target : nullptr;
    };
    EXPECT_EQ(a->findNextFocusedWidget(Dir::DOWN, a), target);
    // A callback that answers is asked twice within one search, so any side effect in it happens
    // twice; one that returns null is asked once, as checked below.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(target->isFocused());
    // A callback without an answer leaves the search to the containers: a
    // focused widget outside any Layout keeps the focus.
    calls = 0;
    EXPECT_EQ(a->findNextFocusedWidget(Dir::UP, a), a);
    EXPECT_EQ(calls, 1);
}

// One search: `from` is a one-letter key into `widgets`, and `expected` is both the widget
// returned and the one focused afterwards.
struct NavigationCase {
    const char* from;
    Dir direction;
    bool rowLoops;
    bool columnsLoop;
    const char* expected;
};

TEST_F(FocusTest, NavigationTableAcrossNestedLayouts)
{
    // A step to a neighbouring column keeps the height, a to c and b to d, while wrapping lands on
    // the far end: c going right with a looping row reaches column "ab" and takes b, not a.
    const NavigationCase cases[] = {
        {"a", Dir::DOWN, false, false, "b"},
        {"b", Dir::UP, false, false, "a"},
        {"b", Dir::DOWN, false, false, "b"}, // at every edge: stays
        {"a", Dir::UP, false, false, "a"},
        {"a", Dir::RIGHT, false, false, "c"}, // into the next column, nearest child
        {"b", Dir::RIGHT, false, false, "d"},
        {"c", Dir::LEFT, false, false, "a"},
        {"d", Dir::LEFT, false, false, "b"},
        {"a", Dir::LEFT, false, false, "a"},
        {"c", Dir::RIGHT, false, false, "c"},
        {"b", Dir::DOWN, false, true, "a"}, // the column wraps
        {"a", Dir::UP, false, true, "b"},
        {"a", Dir::LEFT, true, false, "d"}, // the row wraps onto the farthest child of the last column
        {"c", Dir::RIGHT, true, false, "b"},
    };
    for (const NavigationCase& c : cases) {
        HBox* row = grid();
        row->setLoopFocus(c.rowLoops);
        // Looping is set per layout: the row's flag governs left and right, each column's flag up
        // and down.
        for (Node* column : row->getChildren())
            static_cast<Layout*>(column)->setLoopFocus(c.columnsLoop);
        Widget* from = widgets[c.from[0]];
        from->setFocused(true);
        Widget* result = from->findNextFocusedWidget(c.direction, from);
        const std::string label = std::string(c.from) + " dir " + std::to_string(static_cast<int>(c.direction)) +
                                  (c.rowLoops ? " row loops" : "") + (c.columnsLoop ? " columns loop" : "");
        EXPECT_EQ(nameOf(result), c.expected) << label;
        EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), c.expected) << label;
        // The pool still holds a reference from creation, so removing the row is not enough;
        // draining the pool destroys the grid and its focused widget before the next case builds
        // another.
        row->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(FocusTest, UnfocusableChildrenAreSteppedOverAndNullGivesNull)
{
    VBox* column = VBox::create(Size(100, 256));
    Widget* a = leaf("a");
    Widget* skipped = leaf("skipped");
    skipped->setFocusEnabled(false);
    Widget* b = leaf("b");
    column->addChild(a);
    column->addChild(skipped);
    column->addChild(b);
    scene->addChild(column);
    column->forceDoLayout();
    a->setFocused(true);
    // The search moves the focus as well as returning the answer, so the search back up starts
    // from a focused b.
    EXPECT_EQ(a->findNextFocusedWidget(Dir::DOWN, a), b);
    EXPECT_EQ(b->findNextFocusedWidget(Dir::UP, b), a);
    EXPECT_EQ(column->findNextFocusedWidget(Dir::DOWN, nullptr), nullptr);
    // Absolute containers do not step through their children.
    column->setLayoutType(Layout::Type::ABSOLUTE);
    EXPECT_EQ(a->findNextFocusedWidget(Dir::DOWN, a), a);
}

TEST_F(FocusTest, DirectionalPadMovesFromTheFirstFocusedWidget)
{
    VBox* column = VBox::create(Size(100, 256));
    Widget* a = leaf("a");
    Widget* b = leaf("b");
    Widget* c = leaf("c");
    column->addChild(a);
    column->addChild(b);
    column->addChild(c);
    scene->addChild(column);
    column->forceDoLayout();
    a->setFocused(true);

    pressKey(162);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a) << "navigation is off until enabled";
    Widget::enableDpadNavigation(true);
    Widget::enableDpadNavigation(true); // one controller, one listener
    pressKey(162);
    // Enabling twice must not register two listeners: a single press would then move two steps,
    // from a to c.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    pressKey(65); // not a pad key
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    pressKey(161);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);

    // Destroying the focused widget turns navigation off.
    a->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    b->setFocused(true);
    pressKey(162);
    // The key is ignored although b has the focus and a neighbour below; navigation has to be
    // enabled again after the focused widget is destroyed.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    Widget::enableDpadNavigation(true);
    pressKey(162);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);
}

TEST_F(FocusTest, NavigationNeverStartsFromADestroyedWidget)
{
    Widget* a = leaf("a");
    Widget* w = leaf("w");
    scene->addChild(a);
    scene->addChild(w);
    a->setFocused(true);
    Widget::enableDpadNavigation(true);
    // Without focus-changed callbacks the answer becomes the start of the
    // next search while a keeps the focus.
    a->onFocusChanged = nullptr;
    w->onFocusChanged = nullptr;
    // The lambda holds w as a plain pointer and does not keep it alive, so removing w and draining
    // the pool below really destroys it.
    a->onNextFocusedWidget = [w](Dir) { return w; };
    pressKey(162);
    // The search answered w, yet the focus stays on a, so the start of the next search and the
    // focused widget now differ.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    w->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    pressKey(162); // would search from the destroyed widget
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
}

} // namespace
} // namespace e2d
