// The widget readers' XML road: an editor object element written into the
// reader's options table, checked field by field, then read back by the same
// reader into a widget.
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/CsbWidgets_generated.h"
#include "editor-support/studio/reader/ButtonReader.h"
#include "editor-support/studio/reader/CheckBoxReader.h"
#include "editor-support/studio/reader/ImageViewReader.h"
#include "editor-support/studio/reader/LayoutReader.h"
#include "editor-support/studio/reader/ListViewReader.h"
#include "editor-support/studio/reader/LoadingBarReader.h"
#include "editor-support/studio/reader/PageViewReader.h"
#include "editor-support/studio/reader/ScrollViewReader.h"
#include "editor-support/studio/reader/SliderReader.h"
#include "ui/scrolling/ListView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/LoadingBar.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace {

namespace csb = ::studio::csb;

// Runs editor XML through the readers of the single widget classes and checks the tables they
// write. build() parses the text, lets a reader write its table and has the same reader verify it
// before a test looks inside. The first test is a list of cases, each pairing a reader and its XML
// with a check on the typed table; the second turns tables back into widgets. The document and the
// builder are fixture members because the returned table points into the builder's buffer, which
// lasts only until the next build().
class WidgetXmlOptionsTest : public test::StudioFixture {
protected:
    // The verified options table `reader` writes for the element.
    const flatbuffers::Table* build(::studio::NodeReaderProtocol* reader, const std::string& xml)
    {
        document = std::make_unique<tinyxml2::XMLDocument>();
        // An ASSERT cannot be used in a function that returns a value, so a malformed test string
        // is reported here and the build carries on.
        EXPECT_EQ(document->Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // A new builder for each call means that one table cannot mix with another, and also that
        // the buffer behind the previous table is released here.
        builder = std::make_unique<flatbuffers::FlatBufferBuilder>(1024);
        builder->Finish(reader->buildOptionsTable(document->RootElement(), builder.get()));
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder->GetBufferPointer());
        // The verifier needs the finished buffer and its size, so it comes after Finish. Checking
        // with the reader's own method ties the writing side to the rules the reader applies to a
        // table.
        flatbuffers::Verifier verifier(builder->GetBufferPointer(), builder->GetSize());
        EXPECT_TRUE(reader->verifyOptionsTable(verifier, table)) << xml;
        return table;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
};

// The generated types are only views over the same bytes, so this converts nothing and checks
// nothing. T has to be the table type of the reader that wrote the data.
template <class T> const T* as(const flatbuffers::Table* table)
{
    return reinterpret_cast<const T*>(table);
}

TEST_F(WidgetXmlOptionsTest, EachReaderWritesItsOwnTable)
{
    struct Case {
        const char* what;
        ::studio::NodeReaderProtocol* reader;
        std::string xml;
        std::function<void(const flatbuffers::Table*)> check;
    };
    const std::vector<Case> cases = {
        {"button defaults; Size without nine-slice is dropped; title alpha is 255",
         ::studio::ButtonReader::getInstance(),
         R"(<O Name="b" ButtonText="Go" FontSize="abc"><Size X="40" Y="20"/><TextColor A="9" R="1" G="2" B="3"/>
              <NormalFileData Type="Normal" Path="n.png" Plist=""/><PressedFileData Type="MarkedSubImage" Path="p" Plist="s.plist"/>
              <FontResource Type="Normal" Path="f.ttf"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbButtonOptions>(t);
             // The common properties sit in a nested table, apart from the button's own fields.
             EXPECT_EQ(o->widgetOptions()->name()->str(), "b");
             EXPECT_EQ(o->text()->str(), "Go");
             EXPECT_EQ(o->fontSize(), 0) << "text without a number reads 0";
             EXPECT_FALSE(o->scale9Enabled());
             // The XML gives a Size of 40 by 20, but without Scale9Enable it does not reach the
             // nine-slice size.
             EXPECT_EQ(o->scale9Size()->width(), 0.0f);
             // The A="9" of the text colour is not kept, though the red, green and blue values
             // are.
             EXPECT_EQ(o->textColor()->a(), 255);
             EXPECT_EQ(o->textColor()->b(), 3);
             // The file Type name becomes a number: "Normal" gives 0, and "MarkedSubImage" below
             // gives 1.
             EXPECT_EQ(o->normalData()->resourceType(), 0);
             EXPECT_EQ(o->pressedData()->resourceType(), 1);
             EXPECT_EQ(o->pressedData()->plistFile()->str(), "s.plist");
             // The XML has no element for the disabled image. Its record is still written, with an
             // empty path, so a reader of the table finds an entry and not null.
             EXPECT_EQ(o->disabledData()->path()->str(), "");
             EXPECT_EQ(o->fontResource()->path()->str(), "f.ttf");
             // From here on the checks cover values that the XML does not mention, so they pin the
             // writer's defaults.
             EXPECT_TRUE(o->displayState());
             EXPECT_EQ(o->outlineColor()->a(), 255);
             EXPECT_EQ(o->outlineSize(), 1);
             EXPECT_FLOAT_EQ(o->shadowOffsetY(), -2.0f);
         }},
        {"button nine-slice and effects", ::studio::ButtonReader::getInstance(),
         R"(<O Scale9Enable="True" Scale9OriginX="1" Scale9Width="5" DisplayState="False" IsLocalized="True"
              OutlineEnabled="True" OutlineSize="3" ShadowEnabled="True" ShadowOffsetX="4" ShadowBlurRadius="2">
              <Size X="40" Y="20"/><OutlineColor A="7" R="8"/><ShadowColor G="6"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbButtonOptions>(t);
             EXPECT_TRUE(o->scale9Enabled());
             // The same Size as in the case before, now kept because Scale9Enable is "True".
             EXPECT_FLOAT_EQ(o->scale9Size()->width(), 40.0f);
             // The cap insets come from the Scale9 attributes and not from Size, hence a width of
             // 5 next to a nine-slice width of 40.
             EXPECT_FLOAT_EQ(o->capInsets()->x(), 1.0f);
             EXPECT_FLOAT_EQ(o->capInsets()->width(), 5.0f);
             EXPECT_FALSE(o->displayState());
             EXPECT_TRUE(o->isLocalized());
             EXPECT_TRUE(o->outlineEnabled());
             EXPECT_EQ(o->outlineSize(), 3);
             // Unlike the text colour, the outline keeps the alpha it is given. The shadow colour
             // below has no A and gets 255.
             EXPECT_EQ(o->outlineColor()->a(), 7);
             EXPECT_EQ(o->outlineColor()->r(), 8);
             EXPECT_EQ(o->shadowColor()->g(), 6);
             EXPECT_EQ(o->shadowColor()->a(), 255);
             EXPECT_FLOAT_EQ(o->shadowOffsetX(), 4.0f);
             EXPECT_EQ(o->shadowBlurRadius(), 2);
         }},
        {"check box without CheckedState stores an unselected box", ::studio::CheckBoxReader::getInstance(),
         R"(<O DisplayState="True"><NodeNormalFileData Type="PlistSubImage" Path="cross" Plist="c.plist"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbCheckBoxOptions>(t);
             EXPECT_FALSE(o->selectedState());
             EXPECT_TRUE(o->displayState());
             EXPECT_EQ(o->frontCrossData()->path()->str(), "cross");
             // "PlistSubImage" gives the same resource type, 1, as "MarkedSubImage" does in the
             // other cases.
             EXPECT_EQ(o->frontCrossData()->resourceType(), 1);
             EXPECT_EQ(o->backGroundBoxData()->path()->str(), "");
         }},
        {"image view Size without nine-slice is dropped", ::studio::ImageViewReader::getInstance(),
         R"(<O Scale9OriginY="2"><Size X="40" Y="20"/><FileData Type="Default" Path="i.png"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbImageViewOptions>(t);
             EXPECT_FALSE(o->scale9Enabled());
             EXPECT_EQ(o->scale9Size()->height(), 0.0f);
             // The cap insets are written even though nine-slice is off and the size next to them
             // was dropped.
             EXPECT_FLOAT_EQ(o->capInsets()->y(), 2.0f);
             EXPECT_EQ(o->fileNameData()->path()->str(), "i.png");
         }},
        {"loading bar: any other progress type grows from the right; no info is 80",
         ::studio::LoadingBarReader::getInstance(),
         R"(<O ProgressType="Right_To_Left"><ImageFileData Type="Normal" Path="bar.png"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbLoadingBarOptions>(t);
             // Direction 0 needs exactly "Left_To_Right", as the next loading bar case shows; this
             // name gives 1.
             EXPECT_EQ(o->direction(), 1);
             EXPECT_EQ(o->percent(), 80);
             EXPECT_EQ(o->textureData()->path()->str(), "bar.png");
         }},
        {"loading bar left to right", ::studio::LoadingBarReader::getInstance(),
         R"(<O ProgressType="Left_To_Right" ProgressInfo="42x"/>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbLoadingBarOptions>(t);
             EXPECT_EQ(o->direction(), 0);
             // Numbers are read up to the first character that does not fit, so "42x" counts as
             // 42.
             EXPECT_EQ(o->percent(), 42);
         }},
        {"slider without PercentInfo is written with 0", ::studio::SliderReader::getInstance(),
         R"(<O DisplayState="false"><BallPressedData Type="MarkedSubImage" Path="ball" Plist="b.plist"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbSliderOptions>(t);
             // Here a missing percentage is 0, while the loading bar falls back to 80.
             EXPECT_EQ(o->percent(), 0);
             // A lower-case "false" turns the state off, whereas a missing DisplayState leaves the
             // button's on.
             EXPECT_FALSE(o->displaystate());
             EXPECT_EQ(o->ballPressedData()->resourceType(), 1);
             EXPECT_EQ(o->ballPressedData()->plistFile()->str(), "b.plist");
         }},
        {"panel: colours with full alpha, nine-patch only turned on", ::studio::LayoutReader::getInstance(),
         R"(<O ClipAble="True" ComboBoxIndex="2" BackColorAlpha="300" Scale9Enable="True" Scale9Height="4">
              <Size X="30" Y="40"/><SingleColor A="5" R="1" G="2" B="3"/><FirstColor R="9"/>
              <ColorVector ScaleX="0.5" ScaleY="0.25"/><FileData Type="Normal" Path="bg.png"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbLayoutOptions>(t);
             EXPECT_TRUE(o->clipEnabled());
             EXPECT_EQ(o->colorType(), 2);
             // 300 does not fit the byte and wraps to 300 - 256 = 44.
             EXPECT_EQ(o->bgColorOpacity(), 44);
             EXPECT_TRUE(o->backGroundScale9Enabled());
             // 40 is the Y of Size, let through by Scale9Enable, while the 4 below is
             // Scale9Height.
             EXPECT_FLOAT_EQ(o->scale9Size()->height(), 40.0f);
             EXPECT_FLOAT_EQ(o->capInsets()->height(), 4.0f);
             // The A="5" of SingleColor is replaced by full alpha.
             EXPECT_EQ(o->bgColor()->a(), 255);
             EXPECT_EQ(o->bgColor()->g(), 2);
             EXPECT_EQ(o->bgStartColor()->r(), 9);
             // No end colour is given, so its channels are 0, and the first colour's 9 must not
             // leak into it.
             EXPECT_EQ(o->bgEndColor()->r(), 0);
             EXPECT_FLOAT_EQ(o->colorVector()->vectorX(), 0.5f);
             EXPECT_EQ(o->backGroundImageData()->path()->str(), "bg.png");
         }},
        {"panel defaults", ::studio::LayoutReader::getInstance(), R"(<O Scale9Enable="False"><Size X="30"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbLayoutOptions>(t);
             EXPECT_FALSE(o->backGroundScale9Enabled());
             EXPECT_EQ(o->scale9Size()->width(), 0.0f);
             EXPECT_EQ(o->bgColorOpacity(), 255);
             // Without a ColorVector element the Y part of the gradient direction is -0.5.
             EXPECT_FLOAT_EQ(o->colorVector()->vectorY(), -0.5f);
         }},
        {"page view writes the panel fields", ::studio::PageViewReader::getInstance(),
         R"(<O ClipAble="True" ComboBoxIndex="1"><SingleColor R="7"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbPageViewOptions>(t);
             EXPECT_TRUE(o->clipEnabled());
             EXPECT_EQ(o->colorType(), 1);
             EXPECT_EQ(o->bgColor()->r(), 7);
         }},
        {"scroll view: unknown direction name stays 0; bar settings stored", ::studio::ScrollViewReader::getInstance(),
         R"(<O ScrollDirectionType="Diagonal" IsBounceEnabled="True" BarEnabled="True" BarAutoHide="False"
              BarAutoHideTime="1.5" Scale9Enable="True"><InnerNodeSize Width="500"/></O>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbScrollViewOptions>(t);
             // An unknown direction name is not an error; the field just keeps 0.
             EXPECT_EQ(o->direction(), 0);
             EXPECT_TRUE(o->bounceEnabled());
             EXPECT_TRUE(o->scrollBarEnabled());
             EXPECT_FALSE(o->scrollBarAutoHide());
             EXPECT_FLOAT_EQ(o->scrollBarAutoHideTime(), 1.5f);
             EXPECT_FLOAT_EQ(o->innerSize()->width(), 500.0f);
             // The two sides fall back separately: Width="500" is used, and the missing height
             // becomes 300.
             EXPECT_FLOAT_EQ(o->innerSize()->height(), 300.0f);
             EXPECT_TRUE(o->backGroundScale9Enabled());
         }},
        {"scroll view direction names", ::studio::ScrollViewReader::getInstance(),
         R"(<O ScrollDirectionType="Vertical_Horizontal"/>)",
         [](const flatbuffers::Table* t) { EXPECT_EQ(as<csb::CsbScrollViewOptions>(t)->direction(), 3); }},
        {"list view: strings kept, margin as its integer part", ::studio::ListViewReader::getInstance(),
         R"(<O DirectionType="Vertical" HorizontalType="Align_Right" ItemMargin="7.9" IsBounceEnabled="True"/>)",
         [](const flatbuffers::Table* t) {
             const auto* o = as<csb::CsbListViewOptions>(t);
             EXPECT_EQ(o->directionType()->str(), "Vertical");
             EXPECT_EQ(o->horizontalType()->str(), "Align_Right");
             // VerticalType is absent from the XML, yet the string must exist and be empty, so
             // code that reads the table need not handle null here.
             ASSERT_NE(o->verticalType(), nullptr) << "the three strings are always written";
             EXPECT_EQ(o->verticalType()->str(), "");
             // 7.9 is cut to 7, not rounded to 8.
             EXPECT_EQ(o->itemMargin(), 7);
             EXPECT_TRUE(o->bounceEnabled());
             // The list's direction is held by the directionType string, so the numeric field
             // stays 0 even for "Vertical".
             EXPECT_EQ(o->direction(), 0);
             EXPECT_FLOAT_EQ(o->innerSize()->width(), 200.0f);
         }},
    };
    // Each table is checked before the next build() replaces the buffer it lies in. A failed
    // ASSERT within a check leaves only that check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(build(c.reader, c.xml));
    }
}

TEST_F(WidgetXmlOptionsTest, WrittenTablesReadBackIntoWidgets)
{
    const auto* buttonTable = build(::studio::ButtonReader::getInstance(),
                                    R"(<O Name="ok" ButtonText="OK" FontSize="18" DisplayState="False">
                                         <Size X="40" Y="20"/><TextColor R="1" G="2" B="3"/></O>)");
    // The reader returns a general node, and the cast proves that it made a button. The assertion
    // after it guards the calls below.
    auto* button = dynamic_cast<ui::Button*>(::studio::ButtonReader::getInstance()->createNodeFromTable(buttonTable));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "ok");
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 18.0f);
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_FALSE(button->isBright());
    // Nine-slice is off in this XML, so its stored size is zero and the 40 by 20 has to arrive
    // through another field.
    EXPECT_EQ(button->getContentSize(), Size(40, 20));

    const auto* listTable = build(::studio::ListViewReader::getInstance(), R"(<O ItemMargin="4"/>)");
    auto* list = dynamic_cast<ui::ListView*>(::studio::ListViewReader::getInstance()->createNodeFromTable(listTable));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL) << "no DirectionType: a row";
    // The XML has no VerticalType either, so the empty string written for it must read back as
    // TOP.
    EXPECT_EQ(list->getGravity(), ui::ListView::Gravity::TOP);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 4.0f);

    // A reader handed a node of another class leaves it alone.
    auto* bar = ui::LoadingBar::create();
    ::studio::ButtonReader::getInstance()->applyOptionsTable(bar, buttonTable);
    EXPECT_EQ(bar->getName(), "");
    EXPECT_TRUE(loggedLine("ButtonReader: the node is not a button"));
}

} // namespace
} // namespace e2d
