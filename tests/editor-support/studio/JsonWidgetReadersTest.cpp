// The widget readers on the older UI files' JSON road: each reader's own
// keys and their defaults, applied to a fresh widget of the reader's class.
// Values of the wrong JSON type read as the key's default.
#include "editor-support/studio/StudioFixture.h"

#include "2d/sprites/SpriteFrameCache.h"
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
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

// Feeds small JSON objects straight to the reader singletons and checks the widgets through their
// getters, with no UI file loaded. The fixture first puts a one-frame sprite sheet into the shared
// sprite frame cache, so that images given as resourceType 1 with the path "red" have a frame to
// name, and empties the cache afterwards. The main test walks one table, in which each row pairs a
// widget factory, a reader, a JSON text and a check. The second test gives two readers a widget of
// the wrong class and looks for their log lines.
class JsonWidgetReadersTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        test::StudioFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here. Otherwise the sheet would be written and loaded on a fixture that
        // never finished its own set-up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sheet must be on disk before the cache is told to load it by name. Its only frame,
        // "red", is 8 by 8 at the origin.
        writePlist("sheet.plist",
                   dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                                  integer("originalWidth", 8) + integer("originalHeight", 8))) +
                       metadata(0));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }

    void TearDown() override
    {
        // The cache is a singleton that outlives the test. PanelReadersTest has a case that needs
        // "red" to be missing, so a frame left here could change its result when both suites run
        // in one process.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        test::StudioFixture::TearDown();
    }
};

// One row of the table. The widget travels as the base class so that rows for different widget
// classes fit in one vector; the check casts it back with as().
struct JsonCase {
    const char* what;
    // A factory instead of a ready widget, so the widget is made in the loop just before its
    // reader runs and carries nothing over from another row.
    std::function<ui::Widget*()> make;
    ::studio::WidgetReaderProtocol* reader;
    // Has to be valid JSON, as a parse error ends the whole test and not only this row.
    const char* json;
    std::function<void(ui::Widget*)> check;
};

// Uses EXPECT_NE because the ASSERT macros need a function that returns void. A mismatch is
// recorded but execution goes on with a null pointer, so a row's make and check have to name the
// same class.
template <class W> W* as(ui::Widget* widget)
{
    auto* typed = dynamic_cast<W*>(widget);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// Keys missing from a row's JSON matter as much as those present: the values expected for them pin
// down the reader's defaults. Adding a key to a row can therefore turn a check of a default into a
// check of a given value.
TEST_F(JsonWidgetReadersTest, ReadersApplyTheirOwnKeys)
{
    const std::vector<JsonCase> cases = {
        {"button images, title and nine-slice without a full size", [] { return ui::Button::create(); },
         ::studio::ButtonReader::getInstance(),
         R"({"normalData": {"resourceType": 0, "path": "atlas.png"}, "pressedData": {"resourceType": 1, "path": "red"},
             "scale9Enable": true, "capInsetsX": 2, "scale9Width": 99, "text": "Play", "textColorG": 300,
             "fontName": "Serif"})",
         [](ui::Widget* w) {
             auto* b = as<ui::Button>(w);
             EXPECT_EQ(b->getNormalFile().file, "atlas.png");
             EXPECT_EQ(b->getPressedFile().type, 1);
             // The JSON has no entry for the disabled image, which leaves its file name empty.
             EXPECT_EQ(b->getDisabledFile().file, "");
             EXPECT_TRUE(b->isScale9Enabled());
             EXPECT_FLOAT_EQ(b->getCapInsetsNormalRenderer().origin.x, 2.0f);
             EXPECT_NE(b->getContentSize().width, 99.0f) << "one nine-slice dimension alone sets no size";
             EXPECT_EQ(b->getTitleText(), "Play");
             // A channel above 255 wraps to a byte instead of being clamped: 300 - 256 = 44. Red
             // and blue are absent and read as 255.
             EXPECT_EQ(b->getTitleColor(), Color3B(255, 44, 255));
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 14.0f);
             EXPECT_EQ(b->getTitleFontName(), "Serif");
         }},
        {"check box images; the selected state is kept", [] { return ui::CheckBox::create(); },
         ::studio::CheckBoxReader::getInstance(),
         R"({"backGroundBoxData": {"path": "atlas.png"}, "frontCrossData": {"resourceType": 1, "path": "red"},
             "selectedState": false})",
         [](ui::Widget* w) {
             auto* c = as<ui::CheckBox>(w);
             // This image gives a path without a resourceType, and the path is still taken as a
             // file.
             EXPECT_EQ(c->getBackNormalFile().file, "atlas.png");
             EXPECT_EQ(c->getCrossNormalFile().type, 1);
             // Compared with a newly made check box, so the row doesn't depend on which state the
             // class starts in.
             EXPECT_EQ(c->isSelected(), ui::CheckBox::create()->isSelected());
         }},
        {"image view nine-slice defaults", [] { return ui::ImageView::create(); },
         ::studio::ImageViewReader::getInstance(),
         R"({"fileNameData": {"resourceType": 0, "path": "atlas.png"}, "scale9Enable": true})",
         [](ui::Widget* w) {
             auto* i = as<ui::ImageView>(w);
             EXPECT_EQ(i->getRenderFile().file, "atlas.png");
             // Neither nine-slice dimension is given, and 80 by 80 results. The button row
             // differs: there one dimension is given and the pair is not applied.
             EXPECT_EQ(i->getContentSize(), Size(80, 80));
             EXPECT_EQ(i->getCapInsets(), Rect(0, 0, 1, 1));
         }},
        {"loading bar defaults: full, from the left, no image", [] { return ui::LoadingBar::create(); },
         ::studio::LoadingBarReader::getInstance(), R"({"percent": "fifty", "capInsetsX": 3})",
         [](ui::Widget* w) {
             auto* b = as<ui::LoadingBar>(w);
             EXPECT_FLOAT_EQ(b->getPercent(), 100.0f) << "a string percent reads the default";
             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::LEFT);
             EXPECT_EQ(b->getRenderFile().file, "");
             EXPECT_FALSE(b->isScale9Enabled());
             EXPECT_EQ(b->getCapInsets().origin.x, 0.0f) << "cap insets only with nine-slice";
         }},
        {"loading bar keys", [] { return ui::LoadingBar::create(); }, ::studio::LoadingBarReader::getInstance(),
         R"({"textureData": {"resourceType": 1, "path": "red"}, "direction": 1, "percent": 30,
             "scale9Enable": true, "width": 50, "height": 6})",
         [](ui::Widget* w) {
             auto* b = as<ui::LoadingBar>(w);
             EXPECT_EQ(b->getRenderFile().type, 1);
             // Direction 1 is RIGHT, while the row above, without the key, gives LEFT.
             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::RIGHT);
             EXPECT_FLOAT_EQ(b->getPercent(), 30.0f);
             EXPECT_EQ(b->getCapInsets(), Rect(0, 0, 1, 1));
             // The nine-slice size of a loading bar comes from "width" and "height", not from a
             // scale9Width key as in the button's JSON.
             EXPECT_EQ(b->getContentSize(), Size(50, 6));
         }},
        {"slider: no percent is 0; nine-slice width is the length", [] { return ui::Slider::create(); },
         ::studio::SliderReader::getInstance(),
         R"({"scale9Enable": true, "barFileNameData": {"path": "atlas.png"},
             "ballNormalData": {"resourceType": 1, "path": "red"}})",
         [](ui::Widget* w) {
             auto* s = as<ui::Slider>(w);
             // The default here is 0, whereas a loading bar without a usable percent is full at
             // 100.
             EXPECT_EQ(s->getPercent(), 0);
             // The JSON holds no length, so 290 is the default length, used as the width because
             // nine-slice is on.
             EXPECT_FLOAT_EQ(s->getContentSize().width, 290.0f);
             EXPECT_EQ(s->getBackFile().file, "atlas.png");
             EXPECT_EQ(s->getBallNormalFile().file, "red");
         }},
        {"panel without background keys: solid, class colours, opacity 100", [] { return ui::Layout::create(); },
         ::studio::LayoutReader::getInstance(), R"({"backGroundScale9Enable": true})",
         [](ui::Widget* w) {
             auto* p = as<ui::Layout>(w);
             // With no colour type the JSON road gives a solid background. The .csb road gives
             // NONE for the same omission, as PanelReadersTest shows, so the two sets of defaults
             // can't be merged.
             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
             EXPECT_EQ(p->getBackGroundColor(), Color3B(150, 200, 255));
             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(255, 255, 255));
             EXPECT_EQ(p->getBackGroundColorOpacity(), 100);
             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(0, -0.5f));
             EXPECT_EQ(p->getBackGroundImageCapInsets(), Rect(0, 0, 1, 1));
             EXPECT_EQ(p->getLayoutType(), ui::Layout::Type::ABSOLUTE);
         }},
        {"panel keys", [] { return ui::Layout::create(); }, ::studio::LayoutReader::getInstance(),
         R"({"clipAble": true, "colorType": 2, "bgStartColorR": 1, "bgEndColorB": 2, "bgColorOpacity": 60,
             "layoutType": 1, "colorR": 10, "opacity": 77, "backGroundImageData": {"path": "atlas.png"}})",
         [](ui::Widget* w) {
             auto* p = as<ui::Layout>(w);
             EXPECT_TRUE(p->isClippingEnabled());
             EXPECT_EQ(p->getBackGroundColorType(), ui::Layout::BackGroundColorType::GRADIENT);
             // Each channel falls back on its own. The start colour has only red given, so 1 joins
             // the default 255, 255; the end colour has only blue given, so 2 joins the default
             // 150, 200.
             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(1, 255, 255));
             EXPECT_EQ(p->getBackGroundEndColor(), Color3B(150, 200, 2));
             EXPECT_EQ(p->getBackGroundColorOpacity(), 60);
             EXPECT_EQ(p->getLayoutType(), ui::Layout::Type::VERTICAL);
             // The plain colour and opacity keys tint the background image, apart from the
             // background colour's own opacity: 77 goes to the image and 60 to the colour.
             EXPECT_EQ(p->getBackGroundImageColor(), Color3B(10, 255, 255));
             EXPECT_EQ(p->getBackGroundImageOpacity(), 77);
             EXPECT_EQ(p->getRenderFile().file, "atlas.png");
         }},
        {"page view colours; its layout type never changes", [] { return ui::PageView::create(); },
         ::studio::PageViewReader::getInstance(), R"({"layoutType": 1})",
         [](ui::Widget* w) {
             auto* p = as<ui::PageView>(w);
             // Page views have colour defaults of their own; a plain panel starts from 150, 200,
             // 255.
             EXPECT_EQ(p->getBackGroundColor(), Color3B(150, 150, 100));
             EXPECT_EQ(p->getBackGroundEndColor(), Color3B(255, 150, 100));
             // The same layoutType of 1 made the panel above VERTICAL. Here the result must equal
             // that of an untouched page view.
             EXPECT_EQ(p->getLayoutType(), ui::PageView::create()->getLayoutType());
         }},
        {"scroll view defaults: vertical, inner 200 by 200", [] { return ui::ScrollView::create(); },
         ::studio::ScrollViewReader::getInstance(), R"({})",
         [](ui::Widget* w) {
             auto* s = as<ui::ScrollView>(w);
             EXPECT_EQ(s->getBackGroundColor(), Color3B(255, 150, 100));
             EXPECT_EQ(s->getDirection(), ui::ScrollView::Direction::VERTICAL);
             // The JSON object is empty, so all the values checked in this row are defaults.
             EXPECT_EQ(s->getInnerContainerSize(), Size(200, 200));
             EXPECT_FALSE(s->isBounceEnabled());
         }},
        {"scroll view direction 2.9 is horizontal", [] { return ui::ScrollView::create(); },
         ::studio::ScrollViewReader::getInstance(), R"({"direction": 2.9, "bounceEnable": true})",
         [](ui::Widget* w) {
             auto* s = as<ui::ScrollView>(w);
             // The fraction is cut off, not rounded: 2.9 becomes 2, which is HORIZONTAL, where
             // rounding would give 3.
             EXPECT_EQ(s->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_TRUE(s->isBounceEnabled());
         }},
        {"list view defaults: a row aligned to the top", [] { return ui::ListView::create(); },
         ::studio::ListViewReader::getInstance(), R"({"itemMargin": 3.5})",
         [](ui::Widget* w) {
             auto* l = as<ui::ListView>(w);
             EXPECT_EQ(l->getBackGroundColor(), Color3B(150, 150, 255));
             // Without a direction key a list view is horizontal, while a scroll view is vertical.
             EXPECT_EQ(l->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_EQ(l->getGravity(), ui::ListView::Gravity::TOP);
             EXPECT_FLOAT_EQ(l->getItemsMargin(), 3.5f);
         }},
    };
    for (const JsonCase& c : cases) {
        // Failures inside a check point at a lambda; the trace adds the row's description to them.
        SCOPED_TRACE(c.what);
        rapidjson::Document options;
        // Stops before the reader is handed a document that did not parse.
        ASSERT_FALSE(options.Parse(c.json).HasParseError()) << c.json;
        ui::Widget* widget = c.make();
        ASSERT_NE(widget, nullptr);
        c.reader->applyJsonProperties(widget, options);
        c.check(widget);
    }
}

// The JSON holds a key for each reader, so both have something they could apply. Each must notice
// the base-class widget, log it under its own name and return without crashing.
TEST_F(JsonWidgetReadersTest, AWidgetOfAnotherClassIsLeftAlone)
{
    rapidjson::Document options;
    options.Parse(R"({"text": "x", "percent": 5})");
    ui::Widget* widget = ui::Widget::create();
    ::studio::ButtonReader::getInstance()->applyJsonProperties(widget, options);
    ::studio::SliderReader::getInstance()->applyJsonProperties(widget, options);
    EXPECT_TRUE(loggedLine("ButtonReader: the widget is not a button"));
    EXPECT_TRUE(loggedLine("SliderReader: the widget is not a slider"));
}

} // namespace
} // namespace e2d
