// Panels and the views built on them (scroll, page and list views) read
// from generated .csb layouts: background colours and image, clipping,
// nine-patch sizing, scrolling, list direction and gravity, and which
// children a page or list view takes.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Scene.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/widgets/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::studio::ColorSpec;
using test::studio::LayoutSpec;
using test::studio::NodeSpec;
using test::studio::ResourceSpec;
using test::studio::WidgetSpec;

// Describes layouts as specs, has them written as .csb files into the test's file tree and loads
// them back through CSLoader, so that the checks see what the whole binary road produces. Two
// helpers carry most tests: loadRoot writes and loads a complete tree, and load wraps a single
// widget in a root and returns it already cast. The tests then compare getters with the spec, with
// the defaults for fields left unset, or with a newly created widget. The last test goes further
// and reads pixels from a rendered frame.
class PanelReadersTest : public test::StudioFixture {
protected:
    // The file name is fixed, so each call overwrites the layout written by the one before.
    // Returns the root node as the loader gives it, which the callers check for null.
    Node* loadRoot(const NodeSpec& root)
    {
        LayoutSpec layout;
        layout.root = root;
        tree.write("panels.csb", test::studio::buildCsb(layout));
        return CSLoader::createNode("panels.csb");
    }

    // The class name chooses what the loader builds, and W is the C++ class expected back. The
    // common spec is taken by value: its class name and widget part are overwritten in the copy,
    // while name, size and position stay as the caller set them.
    template <class W> W* load(const std::string& className, const WidgetSpec& widget, NodeSpec common = NodeSpec())
    {
        common.className = className;
        common.widget = widget;
        NodeSpec root;
        root.children = {common};
        Node* node = loadRoot(root);
        // A failed load, a missing or extra child and, through the cast below, a widget of another
        // class all come back as null, so one ASSERT_NE in the caller covers them.
        if (!node || node->getChildren().size() != 1)
            return nullptr;
        return dynamic_cast<W*>(node->getChildren().at(0));
    }
};

// Each row's spec is built in its own block, so the name w can be reused without settings leaking
// into the next row. The table runs once all rows are in place.
TEST_F(PanelReadersTest, PanelsTakeBackgroundClippingAndSize)
{
    struct Case {
        const char* what;
        std::string className;
        WidgetSpec spec;
        std::function<void(ui::Layout*)> check;
    };
    std::vector<Case> cases;
    {
        WidgetSpec w;
        w.clipEnabled = true;
        w.colorType = 2;
        // The first number is alpha, followed by red, green and blue: {255, 1, 2, 3} is expected
        // as Color3B(1, 2, 3).
        w.bgColor = ColorSpec{255, 1, 2, 3};
        w.bgStartColor = ColorSpec{255, 10, 20, 30};
        // The alpha of 0 has no effect on the result: the end colour still reads 40, 50, 60, and
        // the opacity is the separate value of 90.
        w.bgEndColor = ColorSpec{0, 40, 50, 60};
        w.bgColorOpacity = 90;
        w.colorVector = std::make_pair(1.0f, 0.0f);
        w.images = {ResourceSpec{"atlas.png", "", 0}};
        cases.push_back({"gradient panel with an image", "Panel", w, [](ui::Layout* p) {
                             EXPECT_TRUE(p->isClippingEnabled());
                             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::BackGroundColorType::GRADIENT);
                             EXPECT_EQ(p->getBackGroundColor(), Color3B(1, 2, 3));
                             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(10, 20, 30));
                             EXPECT_EQ(p->getBackGroundEndColor(), Color3B(40, 50, 60));
                             EXPECT_EQ(p->getBackGroundColorOpacity(), 90);
                             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(1, 0));
                             EXPECT_EQ(p->getRenderFile().file, "atlas.png");
                             EXPECT_EQ(p->getContentSize(), Size(120, 80)) << "the common size";
                             EXPECT_EQ(p->getName(), "box");
                         }});
    }
    {
        WidgetSpec w;
        w.scale9Enabled = true;
        w.capInsets = test::studio::RectSpec{1, 1, 2, 2};
        // Differs from the common 120 by 80 on purpose, so the check can tell which of the two
        // sizes was applied.
        w.scale9Size = test::studio::SizeSpec{64, 32};
        w.images = {ResourceSpec{"atlas.png", "", 0}};
        cases.push_back({"nine-patch background takes its own size", "Layout", w, [](ui::Layout* p) {
                             EXPECT_TRUE(p->isBackGroundImageScale9Enabled());
                             EXPECT_EQ(p->getBackGroundImageCapInsets(), Rect(1, 1, 2, 2));
                             EXPECT_EQ(p->getContentSize(), Size(64, 32));
                         }});
    }
    {
        WidgetSpec w;
        // Type 1 names a frame inside a sheet. Naming the sheet here does not load it, so "red"
        // isn't found: the panel keeps an empty image, a line is logged and loading still
        // succeeds.
        w.images = {ResourceSpec{"red", "sheet.plist", 1}};
        cases.push_back({"a frame whose sheet is not loaded; table defaults", "Panel", w, [](ui::Layout* p) {
                             EXPECT_EQ(p->getRenderFile().file, "");
                             // These are the defaults of the binary layout, NONE and 255; the JSON
                             // reader uses SOLID and 100.
                             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::BackGroundColorType::NONE);
                             EXPECT_EQ(p->getBackGroundColorOpacity(), 255);
                             EXPECT_FALSE(p->isClippingEnabled());
                         }});
    }
    // Shared by all rows. The first row's check has the name "box" and the size 120 by 80 written
    // into it, so they have to change together.
    NodeSpec common;
    common.name = "box";
    common.width = 120;
    common.height = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Layout* panel = load<ui::Layout>(c.className, c.spec, common);
        ASSERT_NE(panel, nullptr);
        c.check(panel);
    }
    // The message comes from the last row, so it can only be looked for after the loop.
    EXPECT_TRUE(loggedLine("sprite frame 'red' is not loaded"));
}

TEST_F(PanelReadersTest, ScrollViewsScrollWithoutBars)
{
    WidgetSpec w;
    w.innerSize = test::studio::SizeSpec{400, 600};
    w.direction = 3;
    w.bounceEnabled = true;
    // Turned on in the file so that the check below proves the setting is overridden, and not
    // merely absent.
    w.scrollBarEnabled = true;
    w.colorType = 1;
    NodeSpec common;
    common.width = 100;
    common.height = 100;
    auto* view = load<ui::ScrollView>("ScrollView", w, common);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getInnerContainerSize(), Size(400, 600));
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::BOTH);
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_FALSE(view->isScrollBarEnabled()) << "a loaded scroll view never shows a bar";
    EXPECT_EQ(view->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(view->getContentSize(), Size(100, 100));

    // Nothing is set in the widget part. The inner container then grows to the view's 100 by 100,
    // and the direction is NONE, where the JSON reader would choose VERTICAL.
    WidgetSpec bare;
    auto* small = load<ui::ScrollView>("ScrollView", bare, common);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getInnerContainerSize(), Size(100, 100)) << "no inner size: never smaller than the view";
    EXPECT_EQ(small->getDirection(), ui::ScrollView::Direction::NONE);
}

// The direction string decides which alignment string counts. A horizontal list looks at
// verticalType and a vertical one at horizontalType: in the third row "Align_Right" is ignored and
// "Align_VerticalCenter" gives CENTER_VERTICAL.
TEST_F(PanelReadersTest, ListViewsTakeDirectionAndGravityFromTheirStrings)
{
    struct Case {
        // Optional, because a string may be absent from the file or present but empty. The first
        // and last rows show that both lead to a horizontal list with TOP gravity.
        std::optional<std::string> directionType, horizontalType, verticalType;
        ui::ScrollView::Direction direction;
        ui::ListView::Gravity gravity;
    };
    using D = ui::ScrollView::Direction;
    using G = ui::ListView::Gravity;
    // An unknown string leaves the list's own value in place, so the expected values come from an
    // untouched list. "Sideways" keeps only the gravity, while "Diagonal" keeps direction and
    // gravity, even with valid alignments beside it.
    const ui::ListView::Gravity fresh = ui::ListView::create()->getGravity();
    const ui::ScrollView::Direction freshDirection = ui::ListView::create()->getDirection();
    const Case cases[] = {
        {"", "", "", D::HORIZONTAL, G::TOP},
        {"", "", "Align_Bottom", D::HORIZONTAL, G::BOTTOM},
        {"", "Align_Right", "Align_VerticalCenter", D::HORIZONTAL, G::CENTER_VERTICAL},
        {"", "", "Sideways", D::HORIZONTAL, fresh},
        {"Vertical", "", "Align_Bottom", D::VERTICAL, G::LEFT},
        {"Vertical", "Align_Right", "", D::VERTICAL, G::RIGHT},
        {"Vertical", "Align_HorizontalCenter", "", D::VERTICAL, G::CENTER_HORIZONTAL},
        {"Diagonal", "Align_Right", "Align_Bottom", freshDirection, fresh},
        {std::nullopt, std::nullopt, std::nullopt, D::HORIZONTAL, G::TOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directionType.value_or("(absent)") + " / " + c.horizontalType.value_or("-") + " / " +
                     c.verticalType.value_or("-"));
        WidgetSpec w;
        w.directionType = c.directionType;
        w.horizontalType = c.horizontalType;
        w.verticalType = c.verticalType;
        // Set in each row, including those with unknown strings, to show that the margin is read
        // whatever becomes of the direction.
        w.itemMargin = 7;
        auto* list = load<ui::ListView>("ListView", w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDirection(), c.direction);
        EXPECT_EQ(list->getGravity(), c.gravity);
        EXPECT_FLOAT_EQ(list->getItemsMargin(), 7.0f);
    }
}

// Both views get a child they can't take, placed between or before ones they can, so the test also
// shows that the children after a refused one are still added in order.
TEST_F(PanelReadersTest, PageAndListViewsTakeOnlyTheirKindOfChild)
{
    NodeSpec page;
    page.className = "Panel";
    page.name = "page";
    page.widget = WidgetSpec();
    NodeSpec button;
    button.className = "Button";
    button.name = "item";
    button.widget = WidgetSpec();
    // Has neither a class name nor a widget part, so it loads as a plain node, which a list view
    // can't hold.
    NodeSpec plain;
    plain.name = "plain";

    NodeSpec pages;
    pages.className = "PageView";
    pages.widget = WidgetSpec();
    pages.width = 50;
    pages.height = 50;
    pages.children = {page, button, page};
    NodeSpec list;
    list.className = "ListView";
    list.widget = WidgetSpec();
    list.children = {button, plain, page};
    NodeSpec root;
    root.children = {pages, list};

    std::vector<std::string> attached;
    LayoutSpec layout;
    layout.root = root;
    tree.write("views.csb", test::studio::buildCsb(layout));
    // The callback notes the name of each node it is given; the list is compared at the end to
    // check both which nodes are reported and in what order.
    Node* node = CSLoader::createNode(
        "views.csb", [&attached](Ref* child) { attached.push_back(static_cast<Node*>(child)->getName()); });
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildren().size(), 2u);
    auto* pageView = dynamic_cast<ui::PageView*>(node->getChildren().at(0));
    auto* listView = dynamic_cast<ui::ListView*>(node->getChildren().at(1));
    ASSERT_NE(pageView, nullptr);
    ASSERT_NE(listView, nullptr);
    // The size is asserted before at() is used, since an index past the end must not be reached.
    ASSERT_EQ(pageView->getItems().size(), 2u) << "the button is not a page";
    EXPECT_EQ(pageView->getItems().at(0)->getName(), "page");
    ASSERT_EQ(listView->getItems().size(), 2u) << "the plain node is not an item";
    EXPECT_EQ(listView->getItems().at(0)->getName(), "item");
    EXPECT_EQ(listView->getItems().at(1)->getName(), "page");
    // Children are reported before their parent: two pages, then the unnamed page view, then the
    // list's item and page, then the unnamed list view. The refused button and plain node don't
    // appear, nor does the root.
    EXPECT_EQ(attached, std::vector<std::string>({"page", "page", "", "item", "page", ""}));
    EXPECT_TRUE(loggedLine("a page view child that is not a panel is left out"));
    EXPECT_TRUE(loggedLine("a list view child that is not a widget is left out"));
}

// Checks the drawn result and not just the getters: position, anchor, scale and colour must all be
// right for the four sampled pixels to match.
TEST_F(PanelReadersTest, ALoadedPanelDrawsItsBackgroundAndImage)
{
    NodeSpec image;
    image.className = "ImageView";
    image.x = 50;
    image.y = 50;
    image.anchorX = 0.5f;
    image.anchorY = 0.5f;
    // With the stored size of 16, a scale of 2 gives 32, and the centred anchor spreads that
    // evenly around 50, from 34 to 66 on both axes.
    image.scaleX = 2;
    image.scaleY = 2;
    image.width = 16; // an image view takes the stored size, not its image's
    image.height = 16;
    image.widget = WidgetSpec();
    image.widget->images = {ResourceSpec{"atlas.png", "", 0}};
    NodeSpec panel;
    panel.className = "Panel";
    panel.width = 100;
    panel.height = 100;
    panel.widget = WidgetSpec();
    panel.widget->colorType = 1;
    // Opaque blue, as alpha comes first here. The pixel values below put alpha last, so the same
    // colour is 0x0000FFFF there.
    panel.widget->bgColor = ColorSpec{255, 0, 0, 255};
    panel.children = {image};
    NodeSpec root;
    root.children = {panel};
    // The whole tree goes into the scene, so loadRoot is used; load would hand back only the
    // child.
    Node* node = loadRoot(root);
    ASSERT_NE(node, nullptr);

    Scene* scene = Scene::create();
    // Fixes the colour of whatever the panel leaves uncovered, which the last sample relies on.
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    scene->addChild(node);
    // A frame has to be drawn before any pixel is read.
    runFrames(1);
    // pixel() counts y from the top: the panel fills the bottom-left 100 x
    // 100, the image the 32 x 32 square around (50, 50) inside it.
    EXPECT_TRUE(test::GLTestContext::near(pixel(90, 250), 0x0000FFFFu)) << std::hex << pixel(90, 250);
    // This sample and the next lie on opposite sides of the image's centre, at x 40 and 60, and
    // expect different colours, red and white. An image drawn turned by half would swap them.
    EXPECT_TRUE(test::GLTestContext::near(pixel(40, 196), 0xFF0000FFu)) << std::hex << pixel(40, 196);
    EXPECT_TRUE(test::GLTestContext::near(pixel(60, 216), 0xFFFFFFFFu)) << std::hex << pixel(60, 216);
    // Lies outside the panel, so it shows the clear colour and proves that the background stops at
    // the panel's edge.
    EXPECT_TRUE(test::GLTestContext::near(pixel(200, 50), 0x000000FFu)) << std::hex << pixel(200, 50);
}

} // namespace
} // namespace e2d
