// The properties every widget of a .csb layout has: written by the fixture
// builder, loaded through the layout loader, and written from the editor's
// XML by the widget reader itself.
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "ui/core/Widget.h"
#include "ui/layout/LayoutComponent.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <iterator>
#include <memory>
#include <string>

namespace e2d {
namespace {

using test::studio::LayoutSpec;
using test::studio::NodeSpec;

// Checks how the common widget properties get through an options table, from two starting points.
// Tests that start from a NodeSpec build a layout file, let CSLoader read it and look at the nodes
// that come out. Tests that start from editor XML call WidgetReader directly and look at the raw
// table, or at the node the table is applied to. loadWidget does the file work for a single
// widget, and extensionOf fetches the component that holds the action tag and custom property.
// Refusals are checked through the log the fixture collects as well as through the resulting
// nodes.
class WidgetReaderTest : public test::StudioFixture {
protected:
    // Makes the spec the only child of a default root, writes that layout, loads it and hands out
    // the child. Every call uses the same file name, so the table-driven test also relies on the
    // loader seeing the new contents each time. The pointer is not retained here.
    ui::Widget* loadWidget(const NodeSpec& spec)
    {
        LayoutSpec layout;
        NodeSpec root;
        root.children = {spec};
        layout.root = root;
        tree.write("widget.csb", test::studio::buildCsb(layout));
        Node* node = CSLoader::createNode("widget.csb");
        // Null stands for three failures alike: no root was made, the root has no child because
        // the record was not loaded, or, through the cast below, the child is not a ui::Widget.
        // Callers assert on the pointer before using it.
        if (!node || node->getChildren().empty())
            return nullptr;
        return dynamic_cast<ui::Widget*>(node->getChildren().at(0));
    }
};

::studio::ComExtensionData* extensionOf(Node* node)
{
    // The component is found by name and then cast, so null means that the node has none under
    // that name or that it is of another class.
    return dynamic_cast<::studio::ComExtensionData*>(node->getComponent("ComExtensionData"));
}

// Paired values differ on purpose of the checks (12 and 34, 2 and 0.5, 10 and 20, 40 and 30), so a
// swapped axis cannot pass unnoticed.
TEST_F(WidgetReaderTest, CommonOptionsReachThePlainWidget)
{
    NodeSpec n;
    n.className = "Widget";
    n.name = "panel";
    n.tag = 7;
    n.actionTag = 9001;
    n.x = 12;
    n.y = 34;
    n.scaleX = 2;
    n.scaleY = 0.5f;
    n.rotationSkewX = 10;
    n.rotationSkewY = 20;
    n.anchorX = 0.5f;
    n.anchorY = 1;
    n.zOrder = 3;
    n.width = 40;
    n.height = 30;
    n.alpha = 100;
    // The order is alpha, red, green, blue. The alpha of 7 differs from the 100 set above, so the
    // opacity check below would fail if the colour's alpha were taken for it.
    n.color = {7, 1, 2, 3};
    n.flipX = true;
    n.touchEnabled = true;
    n.customProperty = "door=north";
    n.callbackType = "Click";
    n.callbackName = "onOpen";
    // The values are the X percent flag, the X percent, the horizontal edge, the vertical edge,
    // and the left and top margins. The empty horizontal edge has to load as None, while "TopEdge"
    // loads as Top.
    n.layout = test::studio::LayoutComponentSpec{true, 0.25f, "", "TopEdge", 5, 6};

    ui::Widget* widget = loadWidget(n);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getName(), "panel");
    EXPECT_EQ(widget->getTag(), 7);
    EXPECT_EQ(widget->getActionTag(), 9001);
    EXPECT_EQ(widget->getPosition(), Vec2(12, 34));
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(widget->getRotationSkewX(), 10.0f);
    EXPECT_FLOAT_EQ(widget->getRotationSkewY(), 20.0f);
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.5f, 1)) << "a widget always takes the stored anchor";
    EXPECT_EQ(widget->getLocalZOrder(), 3);
    EXPECT_EQ(widget->getContentSize(), Size(40, 30));
    EXPECT_EQ(widget->getOpacity(), 100);
    EXPECT_EQ(widget->getColor(), Color3B(1, 2, 3)) << "the colour's alpha byte is not applied";
    EXPECT_TRUE(widget->isFlippedX());
    // Only flipX was set, so this shows that one flip does not carry over to the other.
    EXPECT_FALSE(widget->isFlippedY());
    EXPECT_TRUE(widget->isTouchEnabled());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isCascadeColorEnabled());
    EXPECT_TRUE(widget->isCascadeOpacityEnabled());
    EXPECT_EQ(widget->getCallbackType(), "Click");
    EXPECT_EQ(widget->getCallbackName(), "onOpen");
    ASSERT_NE(extensionOf(widget), nullptr);
    // The action tag is held in two places, on the widget and in its extension data, and 9001 must
    // reach both.
    EXPECT_EQ(extensionOf(widget)->getActionTag(), 9001);
    EXPECT_EQ(extensionOf(widget)->getCustomProperty(), "door=north");

    auto* layout = dynamic_cast<ui::LayoutComponent*>(widget->getComponent(ui::LayoutComponent::kComponentName));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isPositionPercentXEnabled());
    EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0.25f);
    EXPECT_EQ(layout->getHorizontalEdge(), ui::LayoutComponent::HorizontalEdge::None);
    EXPECT_EQ(layout->getVerticalEdge(), ui::LayoutComponent::VerticalEdge::Top);
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 5.0f);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 6.0f);
}

TEST_F(WidgetReaderTest, EdgeCasesOfTheTableRoad)
{
    struct Case {
        const char* what;
        NodeSpec spec;
        // The check is a plain function pointer, so the lambdas below cannot capture anything and
        // work from the widget alone.
        void (*check)(ui::Widget*);
    };
    std::vector<Case> cases;
    {
        NodeSpec n;
        n.className = "Widget";
        n.visible = false;
        cases.push_back({"hidden, no layout table, empty name kept", n, [](ui::Widget* w) {
                             EXPECT_FALSE(w->isVisible());
                             EXPECT_EQ(w->getName(), "");
                             // A record without a layout table must leave the widget with no
                             // layout component at all, not with one that holds defaults.
                             EXPECT_EQ(w->getComponent(ui::LayoutComponent::kComponentName), nullptr);
                         }});
    }
    {
        NodeSpec n;
        n.className = "Widget";
        n.layout = test::studio::LayoutComponentSpec{false, 0, "BothEdge", "BothEdge", 0, 0};
        cases.push_back({"both edges centre", n, [](ui::Widget* w) {
                             auto* layout = dynamic_cast<ui::LayoutComponent*>(
                                 w->getComponent(ui::LayoutComponent::kComponentName));
                             ASSERT_NE(layout, nullptr);
                             EXPECT_EQ(layout->getHorizontalEdge(), ui::LayoutComponent::HorizontalEdge::Center);
                             EXPECT_EQ(layout->getVerticalEdge(), ui::LayoutComponent::VerticalEdge::Center);
                         }});
    }
    {
        NodeSpec n;
        n.className = "Widget";
        n.layout = test::studio::LayoutComponentSpec{true, 0.5f, "RightEdge", "BottomEdge", 0, 0};
        cases.push_back({"right and bottom edges", n, [](ui::Widget* w) {
                             auto* layout = dynamic_cast<ui::LayoutComponent*>(
                                 w->getComponent(ui::LayoutComponent::kComponentName));
                             ASSERT_NE(layout, nullptr);
                             EXPECT_EQ(layout->getHorizontalEdge(), ui::LayoutComponent::HorizontalEdge::Right);
                             EXPECT_EQ(layout->getVerticalEdge(), ui::LayoutComponent::VerticalEdge::Bottom);
                         }});
    }
    {
        NodeSpec n;
        n.className = "Widget";
        // With the structs left out, the reader has to fall back to its own values: position,
        // anchor and size of zero, scale 1 and white. The name is still read, which shows that the
        // rest of the table is used.
        n.writeStructs = false;
        n.name = "bare";
        cases.push_back({"a table without its structs", n, [](ui::Widget* w) {
                             EXPECT_EQ(w->getName(), "bare");
                             EXPECT_EQ(w->getPosition(), Vec2(0, 0));
                             EXPECT_EQ(w->getAnchorPoint(), Vec2(0, 0));
                             EXPECT_FLOAT_EQ(w->getScaleX(), 1.0f);
                             EXPECT_EQ(w->getColor(), Color3B::WHITE);
                             EXPECT_EQ(w->getContentSize(), Size(0, 0));
                         }});
    }
    // An ASSERT inside a check returns from that lambda only, so later cases still run. The ASSERT
    // in this loop ends the whole test, since a check would otherwise dereference null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Widget* widget = loadWidget(c.spec);
        ASSERT_NE(widget, nullptr);
        c.check(widget);
    }
}

TEST_F(WidgetReaderTest, RefusesNodesThatAreNotWidgetsAndReplacesExtensionData)
{
    // The table used below is a view into this builder's buffer, so the builder has to stay alive
    // and unchanged as long as the table is read.
    flatbuffers::FlatBufferBuilder builder(256);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(R"(<ObjectData Name="w" ActionTag="4" UserData="first"/>)"), tinyxml2::XML_SUCCESS);
    ::studio::WidgetReader* reader = ::studio::WidgetReader::getInstance();
    builder.Finish(reader->buildOptionsTable(document.RootElement(), &builder));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());

    Node* plain = Node::create();
    reader->applyOptionsTable(plain, table);
    EXPECT_EQ(plain->getName(), "") << "a plain node is left as it is";
    EXPECT_TRUE(loggedLine("not of the reader's widget class"));

    ui::Widget* widget = ui::Widget::create();
    reader->applyOptionsTable(widget, table);
    ::studio::ComExtensionData* first = extensionOf(widget);
    ASSERT_NE(first, nullptr);
    // Marks the first component, so that "first" read back later can only come from the second
    // application of the table.
    first->setCustomProperty("stale");
    // Keeps the old component alive past its replacement. If it were freed, the new one could be
    // given the same address and the pointer comparison would fail for no reason.
    first->retain();
    reader->applyOptionsTable(widget, table);
    EXPECT_NE(extensionOf(widget), first) << "a second table replaces the extension data";
    EXPECT_EQ(extensionOf(widget)->getCustomProperty(), "first");
    EXPECT_EQ(extensionOf(widget)->getActionTag(), 4);
    first->release();
}

TEST_F(WidgetReaderTest, EditorXmlIsWrittenIntoTheCommonTable)
{
    tinyxml2::XMLDocument document;
    // Several inputs here are meant to have no effect: the lower-case "true", Visible, Rotation,
    // the X of AnchorPoint and the Unknown element. The numbers 300, 260 and -3000000001 are too
    // large for their fields and show how they are cut.
    ASSERT_EQ(document.Parse(R"(<ObjectData Name="ok" ActionTag="-3000000001" Tag="2" FlipX="true" FlipY="True"
                                  Alpha="300" TouchEnable="True" CallBackType="Touch" CallBackName="onDrag"
                                  FrameEvent="boom" UserData="u" Rotation="90" Visible="False"
                                  PercentWidthEnabled="True" HorizontalEdge="LeftEdge">
                                  <AnchorPoint X="0.9" ScaleX="0.5" ScaleY="0.25"/>
                                  <CColor A="1" R="2" G="3" B="260"/><Size X="8" Y="9"/>
                                  <PrePosition X="0.1" Y="0.2"/><PreSize X="0.3" Y="0.4"/>
                                  <Unknown X="5"/></ObjectData>)"),
              tinyxml2::XML_SUCCESS);
    flatbuffers::FlatBufferBuilder builder(256);
    builder.Finish(::studio::WidgetReader::getInstance()->buildOptionsTable(document.RootElement(), &builder));
    const auto* options = flatbuffers::GetRoot<::studio::csb::CsbWidgetOptions>(builder.GetBufferPointer());

    EXPECT_EQ(options->name()->str(), "ok");
    // Adding 2^32 to -3000000001 gives 1294967295, which fits a signed 32-bit value, so the stored
    // tag is positive.
    EXPECT_EQ(options->actionTag(), static_cast<int>(static_cast<std::int32_t>(-3000000001LL & 0xffffffffLL)))
        << "the action tag keeps its low 32 bits";
    EXPECT_FALSE(options->flipX()) << "\"true\" is not \"True\"";
    EXPECT_TRUE(options->flipY());
    // 300 - 256 = 44: the value wraps to a byte and is not clamped to 255. The blue channel below
    // does the same, 260 - 256 = 4.
    EXPECT_EQ(options->alpha(), 44);
    EXPECT_TRUE(options->touchEnabled());
    EXPECT_TRUE(options->visible()) << "only VisibleForFrame hides";
    EXPECT_EQ(options->callbackType()->str(), "Touch");
    EXPECT_EQ(options->callbackName()->str(), "onDrag");
    EXPECT_EQ(options->frameEvent()->str(), "boom");
    EXPECT_FLOAT_EQ(options->anchorPoint()->scaleX(), 0.5f) << "the anchor reads ScaleX and ScaleY";
    EXPECT_FLOAT_EQ(options->anchorPoint()->scaleY(), 0.25f);
    EXPECT_EQ(options->color()->b(), 4);
    EXPECT_FLOAT_EQ(options->size()->width(), 8.0f);
    // Rotation="90" does not feed the skew, which stays 0 without its own attributes.
    EXPECT_FLOAT_EQ(options->rotationSkew()->rotationSkewX(), 0.0f);
    // Attributes of the object element and the PrePosition and PreSize children all end up in this
    // one nested table.
    ASSERT_NE(options->layoutComponent(), nullptr);
    EXPECT_TRUE(options->layoutComponent()->percentWidthEnabled());
    EXPECT_FLOAT_EQ(options->layoutComponent()->positionPercentY(), 0.2f);
    EXPECT_FLOAT_EQ(options->layoutComponent()->percentHeight(), 0.4f);
    EXPECT_EQ(options->layoutComponent()->horizontalEdge()->str(), "LeftEdge");
}

TEST_F(WidgetReaderTest, WidgetTablesWithoutCommonOptionsAreRefused)
{
    const char* classes[] = {"Button", "CheckBox", "ImageView",  "LoadingBar", "Slider",
                             "Panel",  "Layout",   "ScrollView", "PageView",   "ListView"};
    NodeSpec root;
    for (const char* className : classes) {
        // Each class gives two records that differ only in their name and in whether the common
        // options are present, so a refusal can only be due to the missing table.
        NodeSpec broken;
        broken.className = className;
        broken.widget = test::studio::WidgetSpec();
        broken.widget->withoutWidgetOptions = true;
        NodeSpec whole = broken;
        whole.name = std::string("whole ") + className;
        whole.widget->withoutWidgetOptions = false;
        root.children.push_back(broken);
        root.children.push_back(whole);
    }
    LayoutSpec layout;
    layout.root = root;
    tree.write("broken.csb", test::studio::buildCsb(layout));
    Node* node = CSLoader::createNode("broken.csb");
    ASSERT_NE(node, nullptr);
    // Ten classes give 20 records, of which 10 may load. This has to be an ASSERT, because the
    // loop below indexes the children by class.
    ASSERT_EQ(node->getChildren().size(), std::size(classes)) << "only the whole records load";
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        // Matching names by index also shows that dropping a record leaves the order of the others
        // intact.
        EXPECT_EQ(node->getChildren().at(i)->getName(), std::string("whole ") + classes[i]);
        EXPECT_TRUE(loggedLine(std::string("the options of a '") + classes[i] + "' record do not check")) << classes[i];
    }
}

} // namespace
} // namespace e2d
