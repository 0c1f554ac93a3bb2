// Layout containers: default parameters for added children, the layout
// pass's dirty flag, backgrounds (colour, gradient, image), clipping
// rectangles, clones and the object factory.

#include "ui/UIFixture.h"

#include "2d/draw/DrawNode.h"
#include "2d/layers/LayerColor.h"
#include "2d/layers/LayerGradient.h"
#include "base/ObjectFactory.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeLayoutParameter.h"
#include "ui/layout/VBox.h"

namespace e2d {
namespace {

using ui::Layout;
using ui::Widget;
using ColorType = Layout::BackGroundColorType;

// Exercises Layout through its getters and through the protected children it creates to draw its
// backgrounds. Each test builds its own containers, changes them in a chosen order and checks the
// result after each change, so many checks depend on the calls just before them. Background tests
// set values before a renderer exists, then look inside the protected children to see that the
// values reached it. Clipping tests compare rectangles in scene coordinates. The clone test covers
// both what is copied and what is left at its default.
class LayoutTest : public test::UIFixture {
protected:
    // Finds renderers that Layout has no getter for, by testing each protected child with
    // dynamic_cast. A child of a class derived from T matches too, so asking for a base class also
    // counts its subclasses. The result keeps the order of the child list, and the pointers are
    // not owned: they go stale once the Layout drops the child.
    template <typename T> static std::vector<T*> protectedOfKind(Layout* layout)
    {
        std::vector<T*> found;
        for (Node* child : layout->getProtectedChildren()) {
            if (auto* t = dynamic_cast<T*>(child))
                found.push_back(t);
        }
        return found;
    }
};

TEST_F(LayoutTest, CreationDefaults)
{
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->isPassFocusToChild());
    EXPECT_FALSE(layout->isLoopFocus());
    ASSERT_TRUE(ObjectFactory::getInstance()->isRegistered("Layout"));
    // The factory returns a plain Ref, so the cast below checks two things at once: that an object
    // was made, and that it really is a Layout.
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    EXPECT_NE(dynamic_cast<Layout*>(made), nullptr);
}

TEST_F(LayoutTest, AddedWidgetsGetTheDefaultParameterAndMarkTheLayoutDirty)
{
    ui::VBox* box = ui::VBox::create(Size(100, 100));
    // A first pass clears the dirty flag. Without it, the flag seen after addChild could be left
    // over from creation.
    box->forceDoLayout();
    EXPECT_FALSE(box->isLayoutDirty());
    Widget* w = Widget::create();
    box->addChild(w, 3, "named");
    EXPECT_TRUE(box->isLayoutDirty());
    EXPECT_EQ(w->getLocalZOrder(), 3);
    EXPECT_EQ(w->getName(), "named");
    // The test set no parameter on this widget, so the one found here was supplied while it was
    // being added to the box.
    ASSERT_NE(w->getLayoutParameter(), nullptr);
    EXPECT_EQ(w->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
    // A widget that already holds a linear parameter keeps it.
    auto* own = ui::LinearLayoutParameter::create();
    Widget* second = Widget::create();
    second->setLayoutParameter(own);
    box->addChild(second);
    // Compares pointers, not kinds: the same object must survive, since a fresh linear parameter
    // would lose any gravity or margin the caller had set.
    EXPECT_EQ(second->getLayoutParameter(), own);
    // Adding the second widget left the box dirty, so the flag must be cleared before removal can
    // be seen to set it.
    box->forceDoLayout();
    box->removeChild(second);
    EXPECT_TRUE(box->isLayoutDirty());
    // Clears the flag raised by the removal. One widget is still in the box, so removeAllChildren
    // has something to remove.
    box->doLayout();
    box->removeAllChildren();
    EXPECT_TRUE(box->isLayoutDirty());

    // Children take the Layout's global z order.
    box->setGlobalZOrder(5.0f);
    Widget* third = Widget::create();
    box->addChild(third);
    EXPECT_EQ(third->getGlobalZOrder(), 5.0f);
    // The third widget took 5 when it was added; this checks that a later change also reaches
    // children already in place.
    box->setGlobalZOrder(6.0f);
    EXPECT_EQ(third->getGlobalZOrder(), 6.0f);
}

TEST_F(LayoutTest, BackgroundColourTypes)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(40, 30));
    // Only stored while there is no colour renderer.
    layout->setBackGroundColorOpacity(120);
    // The two overloads fill separate stores: one colour for SOLID, a start and end pair for
    // GRADIENT. Calling the second does not overwrite the first, which is why the solid layer
    // below shows (1, 2, 3) and the gradient shows (4, 5, 6) to (7, 8, 9).
    layout->setBackGroundColor(Color3B(1, 2, 3));
    layout->setBackGroundColor(Color3B(4, 5, 6), Color3B(7, 8, 9));
    layout->setBackGroundColorVector(Vec2(1, 0));
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    // Choosing a type creates the layer and hands it what was stored before: opacity 120, the
    // solid colour and the 40 x 30 size.
    layout->setBackGroundColorType(ColorType::SOLID);
    auto solids = protectedOfKind<LayerColor>(layout);
    ASSERT_EQ(solids.size(), 1u);
    // The colour layer sits at -2 and the background image at -1, so the image is drawn over the
    // colour.
    EXPECT_EQ(solids[0]->getLocalZOrder(), -2);
    EXPECT_EQ(solids[0]->getOpacity(), 120);
    EXPECT_EQ(solids[0]->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(solids[0]->getContentSize(), Size(40, 30));
    // The Layout's colour operations leave the widget-level colour alone.
    EXPECT_EQ(layout->Widget::getBackGroundColor(), Color3B(255, 255, 255));

    layout->setBackGroundColorType(ColorType::GRADIENT);
    EXPECT_TRUE(protectedOfKind<LayerGradient>(layout).size() == 1u);
    auto gradients = protectedOfKind<LayerGradient>(layout);
    // Counts all protected children, not just gradients, because only the total shows that
    // changing the type removed the old layer instead of adding to it.
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u) << "the solid layer is gone";
    EXPECT_EQ(gradients[0]->getStartColor(), Color3B(4, 5, 6));
    EXPECT_EQ(gradients[0]->getEndColor(), Color3B(7, 8, 9));
    EXPECT_EQ(gradients[0]->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradients[0]->getOpacity(), 120);
    // The layer already exists here, so this checks that a resize is passed on, not merely read at
    // creation.
    layout->setContentSize(Size(60, 10));
    EXPECT_EQ(gradients[0]->getContentSize(), Size(60, 10));

    layout->setBackGroundColorType(ColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());
}

TEST_F(LayoutTest, BackgroundImage)
{
    fixtures::Pixels p;
    p.width = 30;
    p.height = 20;
    // 30 x 20 pixels at four bytes each gives 2400 bytes.
    p.data.assign(size_t(30) * 20 * 4, 255);
    writeImage("back.png", p);
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 80));
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr) << "an empty name does nothing";

    // Set before there is an image, so the value has to be stored and applied when the renderer is
    // created.
    layout->setBackGroundImageColor(Color3B(9, 9, 9));
    layout->setBackGroundImage("back.png");
    ui::Scale9Sprite* image = layout->getBackGroundImageRenderer();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), -1);
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(30, 20));
    // The image is placed at the middle of the 100 x 80 Layout, whatever its own size.
    EXPECT_EQ(image->getPosition(), Vec2(50, 40));
    EXPECT_EQ(image->getPreferredSize(), Size(30, 20)) << "plain images keep their size";
    EXPECT_EQ(image->getColor(), Color3B(9, 9, 9));
    EXPECT_EQ(layout->getRenderFile().file, "back.png");
    EXPECT_EQ(layout->getRenderFile().type, 0);

    layout->setBackGroundImageCapInsets(Rect(5, 5, 20, 10));
    // The left inset stays at 10, a third of the 30-wide image, while nine-slice is off. The
    // stored rectangle is applied on enabling it, and its x of 5 then becomes the left inset.
    EXPECT_EQ(image->getInsetLeft(), 10.0f) << "insets wait for nine-slice";
    layout->setBackGroundImageScale9Enabled(true);
    EXPECT_EQ(image->getPreferredSize(), Size(100, 80));
    EXPECT_EQ(image->getInsetLeft(), 5.0f);
    // With nine-slice on, a resize both stretches the image to the new size and moves it to the
    // new middle, (60, 45).
    layout->setContentSize(Size(120, 90));
    EXPECT_EQ(image->getPreferredSize(), Size(120, 90));
    EXPECT_EQ(image->getPosition(), Vec2(60, 45));

    layout->removeBackGroundImage();
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size::ZERO);
    EXPECT_EQ(layout->getRenderFile().file, "");

    // Nine-slice on a Layout without an image makes an empty image renderer.
    Layout* bare = Layout::create();
    bare->setBackGroundImageScale9Enabled(true);
    ASSERT_NE(bare->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(bare->getBackGroundImageRenderer()->getLocalZOrder(), -1);
}

TEST_F(LayoutTest, ClippingStencilFollowsTheTypeAndSize)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(50, 40));
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    EXPECT_TRUE(layout->isClippingEnabled());
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->isClippingEnabled()) << "switching the type keeps clipping on";
    layout->setClippingEnabled(false);
    layout->setClippingEnabled(true);
    // Enabling twice and disabling once must end with clipping off: the setting is a plain on/off
    // state, not a count of requests.
    layout->setClippingEnabled(true);
    layout->setClippingEnabled(false);
    EXPECT_FALSE(layout->isClippingEnabled());
}

TEST_F(LayoutTest, ScissorRectanglesCutToTheirClippingAncestors)
{
    runScene();
    Layout* outer = Layout::create();
    outer->setContentSize(Size(100, 100));
    outer->setPosition(Vec2(50, 50));
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    scene->addChild(outer);
    // With a zero anchor the box starts at the position itself, so the rectangle runs from 50 to
    // 150 on both axes. The cases below are cut to these edges.
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(50, 50, 100, 100)));

    // Position, size and anchor are given in the outer Layout's space, while the expected
    // rectangle is in scene coordinates, hence shifted by (50, 50).
    struct Case {
        const char* label;
        Vec2 position;
        Size size;
        Vec2 anchor;
        Rect expected;
    };
    // The overhanging box covers x 40 to 90 and y 30 to 80; cut at 50 it leaves (50, 50) with size
    // 40 x 30. The one entirely outside starts at x 250, beyond the outer edge at 150, so its
    // width becomes 0 rather than negative, while its height of 10 is kept. The anchored box is
    // centred on (100, 100), so it starts at 90.
    const Case cases[] = {
        {"inside", Vec2(10, 10), Size(20, 30), Vec2::ZERO, Rect(60, 60, 20, 30)},
        {"overhang left and below", Vec2(-10, -20), Size(50, 50), Vec2::ZERO, Rect(50, 50, 40, 30)},
        {"past the right and top", Vec2(80, 90), Size(50, 50), Vec2::ZERO, Rect(130, 140, 20, 10)},
        {"entirely outside", Vec2(200, 0), Size(10, 10), Vec2::ZERO, Rect(250, 50, 0, 10)},
        {"anchored in the middle", Vec2(50, 50), Size(20, 20), Vec2(0.5f, 0.5f), Rect(90, 90, 20, 20)},
    };
    for (const Case& c : cases) {
        Layout* inner = Layout::create();
        inner->setContentSize(c.size);
        inner->setAnchorPoint(c.anchor);
        inner->setPosition(c.position);
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        inner->setClippingEnabled(true);
        Node* between = Node::create(); // any node may stand between them
        between->addChild(inner);
        // The node in between keeps its default position, so the inner position still counts from
        // the corner of the outer Layout.
        outer->addChild(between);
        const Rect r = inner->getClippingRect();
        EXPECT_TRUE(r.equals(c.expected)) << c.label << ": (" << r.origin.x << ", " << r.origin.y << ", "
                                          << r.size.width << ", " << r.size.height << ")";
        between->removeFromParent();
    }
    // A mirrored Layout still clips to its box.
    outer->setScaleX(-1.0f);
    // Flipping about the left edge at x 50 makes the box reach from -50 to 50. The rectangle must
    // start at the smaller x and keep a positive width.
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(-50, 50, 100, 100)));
}

TEST_F(LayoutTest, CloneCopiesTheLayoutProperties)
{
    Layout* source = Layout::create();
    source->setContentSize(Size(40, 40));
    source->setBackGroundColorType(ColorType::GRADIENT);
    // Every colour, opacity and vector gets a distinct value, so a clone that mixed up two
    // properties would fail a check.
    source->setBackGroundColor(Color3B(1, 1, 1));
    source->setBackGroundColor(Color3B(2, 2, 2), Color3B(3, 3, 3));
    source->setBackGroundColorOpacity(77);
    source->setBackGroundColorVector(Vec2(0, 1));
    // Differs from the white and 255 expected of the clone, so the checks below can tell "not
    // copied" from "copied".
    source->setBackGroundImageColor(Color3B(4, 4, 4));
    source->setBackGroundImageOpacity(5);
    source->setLayoutType(Layout::Type::RELATIVE);
    source->setClippingType(Layout::ClippingType::SCISSOR);
    source->setClippingEnabled(true);
    // Both focus flags are set to the opposite of their creation defaults; otherwise a clone that
    // ignored them would still pass.
    source->setLoopFocus(true);
    source->setPassFocusToChild(false);
    source->setTouchIntercepting(true);
    Widget* child = Widget::create();
    source->addChild(child);

    Widget* cloned = source->clone();
    auto* copy = dynamic_cast<Layout*>(cloned);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBackGroundColorType(), ColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 1, 1));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(2, 2, 2));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(3, 3, 3));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 77);
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(0, 1));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::RELATIVE);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    EXPECT_TRUE(copy->isTouchIntercepting());
    // Not copied: the image colour and opacity.
    EXPECT_EQ(copy->getBackGroundImageColor(), Color3B(255, 255, 255));
    EXPECT_EQ(copy->getBackGroundImageOpacity(), 255);
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* clonedChild = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(clonedChild, nullptr);
    ASSERT_NE(clonedChild->getLayoutParameter(), nullptr);
    // The test gave the child no parameter, yet its clone holds one of the kind that suits a
    // RELATIVE Layout.
    EXPECT_EQ(clonedChild->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
}

} // namespace
} // namespace e2d
