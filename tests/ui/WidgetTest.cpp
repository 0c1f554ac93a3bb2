// Widget states, sizes and positions (absolute and percent), flips, layout
// parameters, the background colour layer, cloning, and refusals of bad
// input.

#include "ui/UIFixture.h"

#include "2d/layers/LayerColor.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "ui/layout/Layout.h"
#include "ui/layout/LayoutComponent.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeLayoutParameter.h"

#include <cmath>
#include <limits>

namespace e2d {
namespace {

using test::RecordingWidget;
using ui::LayoutParameter;
using ui::Widget;

// Each test builds widgets through their create functions, drives them with setters and compares
// what the getters report, with no pixels read back. Two subclasses make inner calls visible:
// RecordingWidget lists the state hooks that ran, and RendererWidget counts size changes. Tests
// whose results depend on a parent call runScene first, because a widget takes its percentages
// from the parent when it enters a running scene. Steps inside a test build on each other, so the
// order of the setters is part of what is checked.
class WidgetTest : public test::UIFixture {};

// A widget whose renderer has a fixed size and that counts size changes.
class RendererWidget : public Widget {
public:
    // The object is autoreleased, so the caller owns no reference; a widget that must outlive the
    // pool has to be added to a parent or retained.
    static RendererWidget* create()
    {
        auto* widget = new RendererWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Differs from each size the tests ask for except the deliberate 40 x 20, so a result shows
    // whether the renderer or the request won.
    Size getVirtualRendererSize() const override { return Size(40, 20); }
    void onContentSizeChanged() override
    {
        // Counts, then forwards, so the base class still reacts to the new size. The counter is
        // not reset, so a test compares it with a value saved earlier.
        ++sizeChanges;
        Widget::onContentSizeChanged();
    }
    int sizeChanges = 0;
};

// Joins the hook names with single spaces in the order they ran. No hooks gives "", and two would
// give, say, "normal pressed", so one string comparison checks names, number and order together.
std::string hooksOf(const RecordingWidget* w)
{
    std::string out;
    for (const auto& h : w->hooks)
        out += (out.empty() ? "" : " ") + h;
    return out;
}

TEST_F(WidgetTest, StatesRunTheirHooks)
{
    RecordingWidget* w = RecordingWidget::create();
    // Creation has already run the normal hook once, which is why the loop below clears the list
    // before each step.
    EXPECT_EQ(hooksOf(w), "normal");
    EXPECT_TRUE(w->isBright());
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);

    struct Case {
        const char* label;
        void (*act)(Widget*);
        const char* hooks;
    };
    // The rows form one sequence on a single widget: each starts from the state the row before it
    // left, so moving or removing a row changes what later ones expect. Repeating a highlight runs
    // no hook, while repeating a disable does. While the widget is not bright, a highlight change
    // runs the disabled hook, and the normal one comes only with setBright(true).
    const Case cases[] = {
        {"disable", [](Widget* x) { x->setEnabled(false); }, "disabled"},
        {"disable again runs the hook again", [](Widget* x) { x->setEnabled(false); }, "disabled"},
        {"enable", [](Widget* x) { x->setEnabled(true); }, "normal"},
        {"highlight", [](Widget* x) { x->setHighlighted(true); }, "pressed"},
        {"highlight again", [](Widget* x) { x->setHighlighted(true); }, ""},
        {"unhighlight", [](Widget* x) { x->setHighlighted(false); }, "normal"},
        {"style 5 is stored without a hook", [](Widget* x) { x->setBrightStyle(static_cast<Widget::BrightStyle>(5)); },
         ""},
        {"then a highlight switches to pressed", [](Widget* x) { x->setHighlighted(true); }, "pressed"},
        {"not bright", [](Widget* x) { x->setBright(false); }, "disabled"},
        {"highlight while dim", [](Widget* x) { x->setHighlighted(false); }, "disabled"},
        {"bright", [](Widget* x) { x->setBright(true); }, "normal"},
        {"same style", [](Widget* x) { x->setBrightStyle(Widget::BrightStyle::NORMAL); }, ""},
    };
    for (const Case& c : cases) {
        w->hooks.clear();
        c.act(w);
        EXPECT_EQ(hooksOf(w), c.hooks) << c.label;
    }
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
    // Disabling also clears the bright flag, which the last rows had left set.
    w->setEnabled(false);
    EXPECT_FALSE(w->isBright());
}

TEST_F(WidgetTest, ContentSizeAndIgnoreSize)
{
    RendererWidget* w = RendererWidget::create();
    EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Ignoring size: the renderer's size wins, the custom size records the ask.
    w->setContentSize(Size(100, 100));
    EXPECT_EQ(w->getContentSize(), Size(40, 20));
    EXPECT_EQ(w->getCustomSize(), Size(100, 100));
    // Saved instead of a fixed number, since only the difference matters: the next call asks for
    // 40 x 20, which is already the content size, and must not add to it.
    const int changes = w->sizeChanges;
    w->setContentSize(Size(40, 20));
    EXPECT_EQ(w->sizeChanges, changes) << "the current size changes nothing";

    // Ceasing to ignore the size applies the stored custom size at once, so the earlier request
    // for 100 x 100 takes effect without being repeated.
    w->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(w->getContentSize(), Size(100, 100)) << "the custom size";
    w->setContentSize(Size(70, 30));
    EXPECT_EQ(w->getContentSize(), Size(70, 30));
    // Going back to the renderer's size also overwrites the custom size: the 70 x 30 set just
    // before is replaced by 40 x 20 in both getters.
    w->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(w->getContentSize(), Size(40, 20));
    EXPECT_EQ(w->getCustomSize(), Size(40, 20));

    // Unify size: the flag has no effect, the last size set stands.
    w->setUnifySizeEnabled(true);
    // The ignore flag is still on from above, yet 90 x 10 stands instead of the renderer's 40 x
    // 20.
    w->setContentSize(Size(90, 10));
    EXPECT_EQ(w->getContentSize(), Size(90, 10));
    w->updateContentSizeWithTextureSize(Size(12, 13));
    EXPECT_EQ(w->getContentSize(), Size(12, 13));
}

TEST_F(WidgetTest, BadSizesAreRefusedOrClamped)
{
    test::LogCapture logCapture;
    Widget* w = Widget::create();
    // With the size ignored, the renderer would decide the content size and the requests below
    // could not be told apart.
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(10, 10));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component refuses the whole size: the valid height 5 is not taken either, and 10 x
    // 10 remains.
    w->setContentSize(Size(nan, 5));
    w->setContentSize(Size(std::numeric_limits<float>::infinity(), 5));
    EXPECT_EQ(w->getContentSize(), Size(10, 10));
    // A negative component is clamped on its own: -5 becomes 0 while the height 7 is kept.
    w->setContentSize(Size(-5, 7));
    EXPECT_EQ(w->getContentSize(), Size(0, 7));
    // The percentages follow the same rule as non-finite sizes: the valid 1 beside the NaN is
    // dropped too, leaving both vectors at zero.
    w->setSizePercent(Vec2(nan, 1));
    w->setPositionPercent(Vec2(1, nan));
    EXPECT_EQ(w->getSizePercent(), Vec2::ZERO);
    EXPECT_EQ(w->getPositionPercent(), Vec2::ZERO);
    w->setSizeType(static_cast<Widget::SizeType>(7));
    w->setPositionType(static_cast<Widget::PositionType>(-1));
    EXPECT_EQ(w->getSizeType(), Widget::SizeType::ABSOLUTE);
    EXPECT_EQ(w->getPositionType(), Widget::PositionType::ABSOLUTE);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    // Seven bad calls, seven lines: two non-finite sizes, the negative size, two percentages and
    // two unknown types. The clamped size is reported like the refused ones, and another bad call
    // here would change the number.
    EXPECT_EQ(lines.size(), 7u);
}

TEST_F(WidgetTest, PercentSizesAndPositionsFollowTheParent)
{
    runScene();
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    scene->addChild(parent);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(50, 50));
    child->setPosition(Vec2(20, 30));
    parent->addChild(child);
    // Entering computed the percentages from the absolute values.
    EXPECT_EQ(child->getSizePercent(), Vec2(0.25f, 0.5f));
    // 20 of the parent's 200 and 30 of its 100.
    EXPECT_EQ(child->getPositionPercent(), Vec2(0.1f, 0.3f));

    // The types are switched first, so each percentage is applied as it is set: the size becomes
    // 0.5 * 200 by 0.2 * 100, and the position 0.5 * 200, 0.5 * 100.
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.2f));
    child->setPositionPercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getContentSize(), Size(100, 20));
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));
    // A resized parent re-applies the percentages to its widget children.
    parent->setContentSize(Size(400, 50));
    // 0.5 * 400 by 0.2 * 50; the position below follows as 0.5 * 400, 0.5 * 50, with no call on
    // the child.
    EXPECT_EQ(child->getContentSize(), Size(200, 10));
    EXPECT_EQ(child->getPosition(), Vec2(200, 25));

    // A parent of zero width: percent size gives 0, absolute gives 0 percent.
    parent->setContentSize(Size(0, 50));
    EXPECT_EQ(child->getContentSize().width, 0.0f);
    // Now the percentage is derived from the size, and 30 / 0 has no finite value; the width's
    // percentage must read 0 instead.
    child->setSizeType(Widget::SizeType::ABSOLUTE);
    child->setContentSize(Size(30, 30));
    child->updateSizeAndPosition();
    EXPECT_EQ(child->getSizePercent().x, 0.0f);
    // Both components read zero, y as well, although the parent is still 50 high.
    EXPECT_EQ(child->getPositionPercent(), Vec2::ZERO);
}

TEST_F(WidgetTest, FlipsNegateTheNodeScaleOnly)
{
    Widget* w = Widget::create();
    w->setScale(2.0f);
    w->setFlippedX(true);
    // The flip lives in the sign of the node's own scale. The qualified call reads that raw value,
    // while the widget's getter hides the sign.
    EXPECT_EQ(w->Node::getScaleX(), -2.0f);
    EXPECT_EQ(w->getScaleX(), 2.0f);
    // A scale set after the flip must keep it: x becomes -3 in the node, and the unflipped y stays
    // positive.
    w->setScale(3.0f);
    EXPECT_EQ(w->Node::getScaleX(), -3.0f);
    EXPECT_EQ(w->Node::getScaleY(), 3.0f);
    EXPECT_EQ(w->getScaleZ(), 3.0f);
    EXPECT_EQ(w->getScale(), 3.0f);
    w->setFlippedY(true);
    w->setScale(1.5f, 0.5f);
    EXPECT_EQ(w->Node::getScaleY(), -0.5f);
    EXPECT_EQ(w->getScaleY(), 0.5f);
    // Unflipping restores the sign of the latest scale, 1.5, not of the one in force when the flip
    // was set.
    w->setFlippedX(false);
    EXPECT_EQ(w->Node::getScaleX(), 1.5f);
}

TEST_F(WidgetTest, LayoutParametersOnePerKind)
{
    Widget* w = Widget::create();
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    auto* linear = ui::LinearLayoutParameter::create();
    auto* relative = ui::RelativeLayoutParameter::create();
    w->setLayoutParameter(linear);
    // A parameter of another kind becomes the current one without displacing the linear one, which
    // the widget goes on holding.
    w->setLayoutParameter(relative);
    EXPECT_EQ(w->getLayoutParameter(), relative);
    // Setting the same object again only makes it current. It must not add a reference: the count
    // checked at the end is 2, one from creation that the pool has yet to release and one from the
    // widget.
    w->setLayoutParameter(linear);
    EXPECT_EQ(w->getLayoutParameter(), linear);
    // Null is ignored, so it cannot be used to remove a parameter.
    w->setLayoutParameter(nullptr);
    EXPECT_EQ(w->getLayoutParameter(), linear);
    // The widget holds a reference on each.
    EXPECT_EQ(linear->getReferenceCount(), 2u);
}

TEST_F(WidgetTest, BackgroundColourLayerFollowsTheSize)
{
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(30, 20));
    // Colour and opacity are set before the layer is enabled, so the widget has to remember them
    // and hand them to the layer.
    w->setBackGroundColor(Color3B(1, 2, 3));
    w->setBackGroundColorOpacity(100);
    w->setBackGroundColorEnable(true);
    // Switching off and on, then on once more, must leave exactly one layer, neither a leftover
    // nor a duplicate.
    w->setBackGroundColorEnable(false);
    w->setBackGroundColorEnable(true);
    w->setBackGroundColorEnable(true);
    auto layers = w->getProtectedChildren();
    ASSERT_EQ(layers.size(), 1u);
    auto* layer = dynamic_cast<LayerColor*>(layers.at(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), -2);
    EXPECT_EQ(layer->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(layer->getOpacity(), 100);
    EXPECT_EQ(layer->getContentSize(), Size(30, 20));
    // The expansion is added to the widget's size, 30 + 4 by 20 + 6, and is kept through the later
    // resize: 50 + 4 by 50 + 6. The layer's position stays at the origin.
    w->setBackGroundColorExpandSize(4, 6);
    EXPECT_EQ(layer->getContentSize(), Size(34, 26));
    w->setContentSize(Size(50, 50));
    EXPECT_EQ(layer->getContentSize(), Size(54, 56));
    EXPECT_EQ(layer->getPosition(), Vec2::ZERO);
}

TEST_F(WidgetTest, CloneCopiesPropertiesParametersAndChildren)
{
    RecordingWidget* source = RecordingWidget::create(Size(30, 40));
    source->ignoreContentAdaptWithSize(false);
    source->setContentSize(Size(30, 40));
    source->setName("source");
    source->setTag(7);
    source->setActionTag(9);
    source->setPosition(Vec2(5, 6));
    source->setScale(2.0f);
    // Flip and scale are set together to catch a clone that copies the signed node scale: the copy
    // must report 2 from the widget's getter and -2 from the node's.
    source->setFlippedX(true);
    source->setRotation(30.0f);
    source->setColor(Color3B(10, 20, 30));
    source->setOpacity(40);
    source->setFocusEnabled(false);
    source->setPropagateTouchEvents(false);
    source->setLuaParam("not copied");
    auto* margin = ui::LinearLayoutParameter::create();
    margin->setMargin(ui::Margin(1, 2, 3, 4));
    margin->setGravity(ui::LinearLayoutParameter::LinearGravity::RIGHT);
    // The relative parameter goes first so that the linear one, set last, is current; the copy
    // must return that kind.
    source->setLayoutParameter(ui::RelativeLayoutParameter::create());
    source->setLayoutParameter(margin);

    Widget* widgetChild = Widget::create();
    widgetChild->setName("widget child");
    source->addChild(widgetChild);
    source->addChild(Sprite::create());
    source->addChild(Node::create());

    Widget* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "source");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_EQ(copy->getContentSize(), Size(30, 40));
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->Node::getScaleX(), -2.0f);
    EXPECT_EQ(copy->getRotation(), 30.0f);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 40);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    EXPECT_EQ(copy->getLuaParam(), "");
    // The widget and the sprite child are cloned, the plain node is not.
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(copy->getChildren().at(0)->getName(), "widget child");
    EXPECT_NE(copy->getChildren().at(0), widgetChild);
    EXPECT_NE(dynamic_cast<Sprite*>(copy->getChildren().at(1)), nullptr);
    // Parameters are independent copies, and the current kind is kept.
    auto* copied = dynamic_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, margin);
    EXPECT_TRUE(copied->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    EXPECT_EQ(copied->getGravity(), ui::LinearLayoutParameter::LinearGravity::RIGHT);
}

TEST_F(WidgetTest, SpriteClonesItsWidgetChildren)
{
    Widget::create(); // the widget clone is available once a widget exists
    Sprite* sprite = Sprite::create();
    sprite->addChild(Sprite::create());
    sprite->addChild(Sprite::create());
    Widget* widget = Widget::create();
    widget->setName("w");
    sprite->addChild(widget);
    sprite->addChild(Node::create());
    Sprite* copy = sprite->clone();
    ASSERT_NE(copy, nullptr);
    // Two sprites and the widget are cloned in their order; the plain node, added last, is left
    // out, so the widget is found at index 2.
    ASSERT_EQ(copy->getChildrenCount(), 3u);
    auto* clonedWidget = dynamic_cast<Widget*>(copy->getChildren().at(2));
    ASSERT_NE(clonedWidget, nullptr);
    EXPECT_NE(clonedWidget, widget);
    EXPECT_EQ(clonedWidget->getName(), "w");
}

TEST_F(WidgetTest, BoundariesAndWorldPosition)
{
    runScene();
    Node* holder = Node::create();
    holder->setPosition(Vec2(10, 20));
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(40, 20));
    w->setPosition(Vec2(50, 50));
    holder->addChild(w);
    scene->addChild(holder);
    // Boundaries are in the parent's space and depend on the centred anchor: 50 - 0.5 * 40 = 30 on
    // the left and 50 - 0.5 * 20 = 40 at the bottom. The holder's offset does not enter into them.
    EXPECT_EQ(w->getLeftBoundary(), 30.0f);
    EXPECT_EQ(w->getRightBoundary(), 70.0f);
    EXPECT_EQ(w->getBottomBoundary(), 40.0f);
    EXPECT_EQ(w->getTopBoundary(), 60.0f);
    // Here the holder's offset does count: 10 + 50 and 20 + 50.
    EXPECT_EQ(w->getWorldPosition(), Vec2(60, 70));
}

TEST_F(WidgetTest, LayoutComponentCarriesThePercentages)
{
    runScene();
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    scene->addChild(parent);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    // Enabled before the child joins its parent and before any percentage is set, so the values
    // below go through the component.
    child->setLayoutComponentEnabled(true);
    parent->addChild(child);
    // No size type is set here, yet the percentage resizes the child at once to 0.5 * 200 by 0.5 *
    // 100. The position below does have its type switched to percent first.
    child->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getContentSize(), Size(100, 50));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.25f, 0.5f));
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));
    EXPECT_EQ(child->getPositionPercent(), Vec2(0.25f, 0.5f));
    EXPECT_EQ(child->getSizePercent(), Vec2(0.5f, 0.5f));
    EXPECT_NE(child->getComponent(ui::LayoutComponent::kComponentName), nullptr);
}

} // namespace
} // namespace e2d
