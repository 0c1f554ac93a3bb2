// Positions the three layout managers give: stacking with margins and
// gravity, every relative alignment, chains and cycles of relative names,
// and the boxes that fix a layout type.

#include "ui/UIFixture.h"

#include "base/Log.h"
#include "support/LogCapture.h"
#include "ui/layout/HBox.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeBox.h"
#include "ui/layout/RelativeLayoutParameter.h"
#include "ui/layout/VBox.h"

namespace e2d {
namespace {

using ui::Layout;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Builds small containers with fixed-size children, lays them out on demand and compares exact
// positions. Adding a widget to a typed layout gives it a parameter object of the matching kind,
// which the tests then fill with gravity, alignment, margins and names before calling
// forceDoLayout. Positions are those of the child's anchor point, so the expected numbers depend
// on anchor and size as well as on the box's place. y grows upward, so stacking from the top
// counts down.
class LayoutManagerTest : public test::UIFixture {
protected:
    static Widget* box(float w, float h, const Vec2& anchor = Vec2(0.5f, 0.5f))
    {
        Widget* widget = Widget::create();
        // Ignore-size is switched off first, so that the widget keeps the size given here rather
        // than one taken from its content.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        return widget;
    }
    // The cast is unchecked: the widget must already be in a layout of a linear type, otherwise
    // the pointer is null or of another kind.
    static LinearLayoutParameter* linear(Widget* w)
    {
        return static_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    }
    // The same precondition as above, for a widget in a relative layout.
    static RelativeLayoutParameter* relative(Widget* w)
    {
        return static_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
    }
};

TEST_F(LayoutManagerTest, VerticalStacksFromTheTopWithMarginsAndGravity)
{
    struct Case {
        const char* label;
        Gravity gravity;
        Margin firstMargin;
        Vec2 first, second, third;
    };
    // Container 200 x 300; children 40 x 20 (anchor centre), 60 x 30
    // (anchor bottom left), 20 x 10 (anchor top right).
    const Case cases[] = {
        {"no gravity", Gravity::NONE, Margin(), Vec2(20, 290), Vec2(0, 250), Vec2(20, 250)},
        {"bottom margin pushes the rest down", Gravity::NONE, Margin(0, 0, 0, 5), Vec2(20, 290), Vec2(0, 245),
         Vec2(20, 245)},
        {"left and top margins move the child", Gravity::NONE, Margin(3, 4, 0, 0), Vec2(23, 286), Vec2(0, 246),
         Vec2(20, 246)},
        {"right", Gravity::RIGHT, Margin(), Vec2(180, 290), Vec2(140, 250), Vec2(200, 250)},
        {"centre horizontally", Gravity::CENTER_HORIZONTAL, Margin(), Vec2(100, 290), Vec2(70, 250), Vec2(110, 250)},
        {"centre vertically counts as left", Gravity::CENTER_VERTICAL, Margin(), Vec2(20, 290), Vec2(0, 250),
         Vec2(20, 250)},
    };
    // With no gravity, the first child's middle is at 300 - 10 = 290 and its bottom at 280. The
    // second, anchored at its bottom, lands on 280 - 30 = 250, and the third, anchored at its top,
    // also on 250. A bottom margin of 5 lowers both to 245; a top margin of 4 lowers all three by
    // 4.
    for (const Case& c : cases) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(200, 300));
        // The type is set before children are added, so that they arrive with the linear
        // parameters used below.
        layout->setLayoutType(Layout::Type::VERTICAL);
        Widget* first = box(40, 20);
        Widget* second = box(60, 30, Vec2::ZERO);
        Widget* third = box(20, 10, Vec2(1, 1));
        layout->addChild(first);
        layout->addChild(second);
        layout->addChild(third);
        for (Widget* w : {first, second, third})
            linear(w)->setGravity(c.gravity);
        // Only the first child gets a margin; what changes for the other two is purely the space
        // it takes up in the stack.
        linear(first)->setMargin(c.firstMargin);
        layout->forceDoLayout();
        // Right gravity lines up right edges at 200: a centre anchor gives 180, a left anchor 140
        // and a right anchor 200.
        EXPECT_EQ(first->getPosition(), c.first) << c.label;
        EXPECT_EQ(second->getPosition(), c.second) << c.label;
        EXPECT_EQ(third->getPosition(), c.third) << c.label;
    }
}

TEST_F(LayoutManagerTest, HorizontalLinesUpFromTheLeft)
{
    struct Case {
        const char* label;
        Gravity gravity;
        Margin firstMargin;
        Vec2 first, second;
    };
    // Container 300 x 100; children 40 x 20 (anchor centre) and 60 x 30
    // (anchor bottom left).
    const Case cases[] = {
        {"top by default", Gravity::NONE, Margin(), Vec2(20, 90), Vec2(40, 70)},
        {"bottom", Gravity::BOTTOM, Margin(), Vec2(20, 10), Vec2(40, 0)},
        {"centre vertically", Gravity::CENTER_VERTICAL, Margin(), Vec2(20, 50), Vec2(40, 35)},
        {"right margin pushes the rest right", Gravity::NONE, Margin(2, 3, 7, 0), Vec2(22, 87), Vec2(49, 70)},
    };
    // Same scheme turned sideways: the first child is 40 wide, so the second starts at 40. With
    // margins left 2 and right 7 it starts at 2 + 40 + 7 = 49. Across the row, gravity picks the
    // edge: the second child's bottom is at 100 - 30 = 70 by default, 0 at the bottom and 50 - 15
    // = 35 in the centre.
    for (const Case& c : cases) {
        ui::HBox* layout = ui::HBox::create(Size(300, 100));
        Widget* first = box(40, 20);
        Widget* second = box(60, 30, Vec2::ZERO);
        layout->addChild(first);
        layout->addChild(second);
        linear(first)->setGravity(c.gravity);
        linear(second)->setGravity(c.gravity);
        // The top margin of 3 lowers the first child alone, from 90 to 87; the second keeps its
        // own y of 70.
        linear(first)->setMargin(c.firstMargin);
        layout->forceDoLayout();
        EXPECT_EQ(first->getPosition(), c.first) << c.label;
        EXPECT_EQ(second->getPosition(), c.second) << c.label;
    }
}

TEST_F(LayoutManagerTest, ChildrenOfAnotherKindAreSkipped)
{
    ui::VBox* layout = ui::VBox::create(Size(100, 100));
    Widget* first = box(10, 10, Vec2::ZERO);
    Node* plain = Node::create();
    plain->setContentSize(Size(50, 50));
    plain->setPosition(Vec2(7, 7));
    Widget* relativeChild = box(10, 10, Vec2::ZERO);
    Widget* last = box(10, 10, Vec2::ZERO);
    layout->addChild(first);
    layout->addChild(plain);
    layout->addChild(relativeChild);
    // Comes after addChild, which hands the widget a linear parameter; this call replaces it with
    // one that the vertical layout skips.
    relativeChild->setLayoutParameter(RelativeLayoutParameter::create());
    relativeChild->setPosition(Vec2(5, 5));
    layout->addChild(last);
    layout->forceDoLayout();
    EXPECT_EQ(first->getPosition(), Vec2(0, 90));
    EXPECT_EQ(plain->getPosition(), Vec2(7, 7));
    EXPECT_EQ(relativeChild->getPosition(), Vec2(5, 5));
    // Directly below the first child, at 90 - 10. The plain node and the relative child take up no
    // room in the stack, otherwise this would be lower.
    EXPECT_EQ(last->getPosition(), Vec2(0, 80));
}

TEST_F(LayoutManagerTest, RelativeAlignmentsInsideTheParent)
{
    struct Case {
        Align align;
        Vec2 expected;
    };
    // Container 200 x 100; child 20 x 10, anchor (0.5, 0.5); margin
    // left 1, top 2, right 3, bottom 4.
    const Case cases[] = {
        {Align::NONE, Vec2(11, 93)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 93)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(100, 93)},
        {Align::PARENT_TOP_RIGHT, Vec2(187, 93)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(11, 50)},
        {Align::CENTER_IN_PARENT, Vec2(100, 50)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(187, 50)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(11, 9)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(100, 9)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(187, 9)},
    };
    // Half the child is 10 x 5, so left gives 1 + 10 = 11, right 200 - 3 - 10 = 187, top 100 - 2 -
    // 5 = 93 and bottom 4 + 5 = 9. On a centred axis the margins play no part: the result is
    // plainly 100 or 50. NONE gives the same place as top left.
    for (const Case& c : cases) {
        ui::RelativeBox* layout = ui::RelativeBox::create(Size(200, 100));
        Widget* child = box(20, 10);
        layout->addChild(child);
        // The box has given the child a relative parameter by now; before addChild this cast would
        // have nothing to work on.
        relative(child)->setAlign(c.align);
        relative(child)->setMargin(Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        EXPECT_EQ(child->getPosition(), c.expected) << static_cast<int>(c.align);
    }
}

TEST_F(LayoutManagerTest, RelativeAlignmentsAgainstASibling)
{
    struct Case {
        Align align;
        Vec2 expected;
    };
    // The sibling's box is (100..140, 50..70); the child is 20 x 10 with
    // anchor (0.5, 0.5) and margin left 1, top 2, right 3, bottom 4.
    const Case cases[] = {
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(111, 79)},      {Align::LOCATION_ABOVE_CENTER, Vec2(120, 79)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(127, 79)},     {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(87, 63)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(87, 60)},        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(87, 59)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(151, 63)},    {Align::LOCATION_RIGHT_OF_CENTER, Vec2(151, 60)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(151, 59)}, {Align::LOCATION_BELOW_LEFTALIGN, Vec2(111, 43)},
        {Align::LOCATION_BELOW_CENTER, Vec2(120, 43)},         {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(127, 43)},
    };
    // The margin on the side that faces the sibling is the gap. Above gives 70 + 4 + 5 = 79, below
    // 50 - 2 - 5 = 43, left 100 - 3 - 10 = 87 and right 140 + 1 + 10 = 151. Edge alignments add
    // their own margin, as in 100 + 1 + 10 = 111 or 140 - 3 - 10 = 127, while centred ones use the
    // sibling's middle, 120 or 60.
    for (const Case& c : cases) {
        ui::RelativeBox* layout = ui::RelativeBox::create(Size(200, 100));
        // The child comes first: it waits one pass for its sibling.
        Widget* child = box(20, 10);
        Widget* sibling = box(40, 20, Vec2::ZERO);
        layout->addChild(child);
        layout->addChild(sibling);
        relative(sibling)->setRelativeName("sibling");
        relative(sibling)->setAlign(Align::PARENT_LEFT_BOTTOM);
        // With its anchor at the lower left and alignment to the parent's bottom left, the margins
        // alone put the sibling at (100, 50).
        relative(sibling)->setMargin(Margin(100, 0, 0, 50));
        relative(child)->setRelativeToWidgetName("sibling");
        relative(child)->setAlign(c.align);
        relative(child)->setMargin(Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        // An ASSERT, because the child's expected position means nothing if the sibling is in the
        // wrong place.
        ASSERT_EQ(sibling->getPosition(), Vec2(100, 50));
        EXPECT_EQ(child->getPosition(), c.expected) << static_cast<int>(c.align);
    }
}

TEST_F(LayoutManagerTest, RelativeChainsCyclesAndMissingNames)
{
    ui::RelativeBox* layout = ui::RelativeBox::create(Size(200, 100));
    Widget* c = box(10, 10, Vec2::ZERO);
    Widget* b = box(10, 10, Vec2::ZERO);
    Widget* a = box(10, 10, Vec2::ZERO);
    Widget* x = box(10, 10, Vec2::ZERO);
    Widget* y = box(10, 10, Vec2::ZERO);
    Widget* lost = box(10, 10, Vec2::ZERO);
    // c and b are added ahead of the widgets they refer to, so a single walk in child order cannot
    // place the chain; c has to wait for b, and b for a.
    for (Widget* w : {c, b, a, x, y, lost})
        layout->addChild(w);
    relative(a)->setRelativeName("a");
    relative(a)->setAlign(Align::PARENT_LEFT_BOTTOM);
    relative(b)->setRelativeName("b");
    relative(b)->setRelativeToWidgetName("a");
    relative(b)->setAlign(Align::LOCATION_RIGHT_OF_BOTTOMALIGN);
    relative(c)->setRelativeToWidgetName("b");
    relative(c)->setAlign(Align::LOCATION_RIGHT_OF_BOTTOMALIGN);
    // x and y wait for each other and are never placed.
    x->setPosition(Vec2(1, 2));
    y->setPosition(Vec2(3, 4));
    relative(x)->setRelativeName("x");
    relative(x)->setRelativeToWidgetName("y");
    relative(x)->setAlign(Align::LOCATION_ABOVE_CENTER);
    relative(y)->setRelativeName("y");
    relative(y)->setRelativeToWidgetName("x");
    relative(y)->setAlign(Align::LOCATION_ABOVE_CENTER);
    // A name that matches no sibling: the origin plus the margins.
    relative(lost)->setRelativeToWidgetName("nobody");
    relative(lost)->setAlign(Align::LOCATION_BELOW_RIGHTALIGN);
    // Right alignment and below subtract the right and top margins from the origin, giving (-5,
    // -6). The widget's own size of 10 is not taken off as well.
    relative(lost)->setMargin(Margin(0, 6, 5, 0));
    // Has to return although x and y can never be resolved, and has to place the other widgets all
    // the same.
    layout->forceDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    // a ends at x = 10, where b starts; b ends at 20, where c starts.
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
    EXPECT_EQ(c->getPosition(), Vec2(20, 0));
    EXPECT_EQ(x->getPosition(), Vec2(1, 2));
    EXPECT_EQ(y->getPosition(), Vec2(3, 4));
    EXPECT_EQ(lost->getPosition(), Vec2(-5, -6));
    // The flag is still readable after the layout, so it tells which widgets were given a place.
    EXPECT_TRUE(relative(a)->isPlaced());
    EXPECT_FALSE(relative(x)->isPlaced());
}

TEST_F(LayoutManagerTest, ParametersCloneWithoutThePlacedFlag)
{
    RelativeLayoutParameter* p = RelativeLayoutParameter::create();
    p->setAlign(Align::LOCATION_BELOW_CENTER);
    p->setRelativeName("me");
    p->setRelativeToWidgetName("you");
    p->setMargin(Margin(1, 2, 3, 4));
    // Set on the original only so that the copy can be seen not to take it over; it records a
    // layout's progress, not a setting.
    p->setPlaced(true);
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(p->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, p);
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_FALSE(copy->isPlaced());
    EXPECT_EQ(copy->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
    // A plain parameter clones to the base kind, which belongs to neither the linear nor the
    // relative layout.
    EXPECT_EQ(ui::LayoutParameter::create()->clone()->getLayoutType(), ui::LayoutParameter::Type::NONE);
}

TEST_F(LayoutManagerTest, UnknownTypesAndAlignmentsAreRefused)
{
    test::LogCapture logCapture;
    Layout* layout = Layout::create();
    // A valid value goes in first, so that the check below shows the earlier type being kept
    // rather than reset.
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    // The cast gets a number past the compiler that names no type; the setter itself has to reject
    // it.
    layout->setLayoutType(static_cast<Layout::Type>(4));
    // Negative values are refused as well, so the check cannot be an upper bound alone.
    layout->setLayoutType(static_cast<Layout::Type>(-1));
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::HORIZONTAL);
    layout->setClippingType(static_cast<Layout::ClippingType>(2));
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(3));
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    RelativeLayoutParameter* p = RelativeLayoutParameter::create();
    p->setAlign(Align::CENTER_IN_PARENT);
    p->setAlign(static_cast<Align>(22));
    EXPECT_EQ(p->getAlign(), Align::CENTER_IN_PARENT);
    LinearLayoutParameter* l = LinearLayoutParameter::create();
    l->setGravity(static_cast<Gravity>(7));
    EXPECT_EQ(l->getGravity(), Gravity::NONE);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    // Six calls are refused above: two layout types, a clipping type, a background type, an
    // alignment and a gravity. Each one logs exactly one line, and accepted calls log none.
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(LayoutManagerTest, BoxesFixTheirTypeAndTheDefaultParameters)
{
    ui::HBox* h = ui::HBox::create(Size(200, 40));
    EXPECT_EQ(h->getContentSize(), Size(200, 40));
    EXPECT_EQ(h->getLayoutType(), Layout::Type::HORIZONTAL);
    // The box reports the description of its base class and adds no name of its own.
    EXPECT_EQ(h->getDescription(), "Layout");
    ui::VBox* v = ui::VBox::create();
    EXPECT_EQ(v->getContentSize(), Size::ZERO);
    EXPECT_EQ(v->getLayoutType(), Layout::Type::VERTICAL);
    // Stacked downward from y = 0.
    Widget* w = box(10, 10, Vec2::ZERO);
    v->addChild(w);
    // The box has no height, so its top is y = 0 and the widget's bottom edge ends up at 0 - 10.
    v->forceDoLayout();
    EXPECT_EQ(w->getPosition(), Vec2(0, -10));
    EXPECT_EQ(ui::RelativeBox::create()->getLayoutType(), Layout::Type::RELATIVE);

    // Changing the type gives the children the new kind of parameter.
    Widget* keep = box(10, 10);
    h->addChild(keep);
    auto* original = keep->getLayoutParameter();
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
    // Horizontal and vertical share the linear kind, so the child keeps the very same object, and
    // with it any gravity and margin set earlier.
    h->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(keep->getLayoutParameter(), original);
    // A relative layout cannot use a linear parameter, so here the child's object is replaced and
    // its settings have to be made again.
    h->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_EQ(keep->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
}

} // namespace
} // namespace e2d
