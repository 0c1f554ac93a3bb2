// The properties every widget has, read from an older UI file's JSON
// options and from a binary document's options node, with the resource
// paths and text conversions the widget readers share on those roads.
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "fixtures/OlderUiFixtures.h"
#include "ui/core/Widget.h"
#include "ui/layout/LinearLayoutParameter.h"
#include "ui/layout/RelativeLayoutParameter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>

namespace e2d {
namespace {

using ::studio::BinDocLoader;
using ::studio::GUIReader;
using ::studio::WidgetReader;

class WidgetReaderOlderRoadsTest : public test::StudioFixture {
protected:
    // The reader singleton holds the file path that one of the tests sets, so it is destroyed here
    // to keep that path out of later tests.
    void TearDown() override
    {
        GUIReader::destroyInstance();
        StudioFixture::TearDown();
    }

    // A fresh widget that does not ignore its size, anchored at (0.2, 0.3),
    // half transparent and hidden, so that "kept" differs from any default.
    static ui::Widget* freshWidget()
    {
        ui::Widget* widget = ui::Widget::create();
        // This comes before the size is set, because a widget that adapts to its content would not
        // keep the explicit 7 by 7.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(7, 7));
        widget->setAnchorPoint(Vec2(0.2f, 0.3f));
        widget->setOpacity(100);
        widget->setVisible(false);
        return widget;
    }

    // EXPECT is used because ASSERT needs a function returning void. After a parse error the
    // document is still returned, so the test goes on with the failure recorded. The result is
    // moved out, as RapidJSON documents cannot be copied.
    static rapidjson::Document parse(const char* json)
    {
        rapidjson::Document document;
        document.Parse(json);
        EXPECT_FALSE(document.HasParseError()) << json;
        return document;
    }

    // The options (JSON text) as a document node, applied with the basic
    // group and, with `colour`, the colour group as a concrete reader does.
    void applyDocument(ui::Widget* widget, const std::string& optionsJson, bool colour)
    {
        documents.push_back(test::studio::buildUiDocument(optionsJson, false));
        // Each loader is held through a pointer, so its address stays valid when a later call
        // makes the vector grow.
        loaders.push_back(std::make_unique<BinDocLoader>());
        BinDocLoader* loader = loaders.back().get();
        const std::string& bytes = documents.back();
        ASSERT_TRUE(loader->readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        ::studio::stExpBinNode* options = loader->getRootNode();
        WidgetReader* reader = WidgetReader::getInstance();
        // Without colour the reader runs the whole pass by itself. With colour the pass is spelled
        // out below, since two groups of keys have to be handled between one begin and one end.
        if (!colour) {
            reader->applyDocumentProperties(widget, loader, options);
            return;
        }
        // The begin call must come before the first key and the end call after the last, both for
        // the same widget. The reader is a shared instance, so a pass must be finished before
        // another widget's starts.
        reader->beginDocumentProperties(widget);
        for (int i = 0; i < options->getChildCount(loader); ++i) {
            ::studio::stExpBinNode* key = options->getChildren(loader) + i;
            // The basic group is offered each key first and reports whether it took it. Only a key
            // it declines goes on to the colour group, so no key is handled twice.
            if (!reader->applyDocumentBasicKey(widget, loader, key))
                reader->applyDocumentColorKey(widget, loader, key);
        }
        reader->endDocumentProperties(widget);
    }

    // Both lists live as long as the fixture, so one test can apply several documents. Reverse
    // destruction order releases the loaders before the texts.
    std::vector<std::string> documents;
    std::vector<std::unique_ptr<BinDocLoader>> loaders;
};

TEST_F(WidgetReaderOlderRoadsTest, CommonKeysOfBothRoads)
{
    const Size window = Director::getInstance()->getWinSize();
    struct Case {
        const char* options;
        // The flag tells a check which road it is looking at. Only the empty-options case uses it,
        // because the other checks expect the same result from both.
        std::function<void(ui::Widget*, bool document)> check;
    };
    const Case cases[] = {
        {"{}",
         [](ui::Widget* w, bool document) {
             // A node sets only the keys it holds; JSON sets name and tag always.
             EXPECT_EQ(w->getName(), document ? "" : "default");
             // -1 is the tag of a widget nobody has tagged, so it shows that the document road
             // left it alone, while JSON writes 0 for the absent key.
             EXPECT_EQ(w->getTag(), document ? -1 : 0);
             EXPECT_FALSE(w->isVisible()) << "visibility only from its key";
             EXPECT_EQ(w->getScaleX(), 1.0f);
             EXPECT_EQ(w->getOpacity(), 100) << "opacity only from its key";
             EXPECT_EQ(w->getColor(), Color3B::WHITE);
             EXPECT_EQ(w->getAnchorPoint(), Vec2(0.2f, 0.3f)) << "anchor only from its keys";
             EXPECT_EQ(w->getLayoutParameter(), nullptr);
         }},
        {R"({"name":"n","tag":3,"actiontag":77,"touchAble":true,"x":4,"y":5,"scaleX":2,"scaleY":3,"rotation":30,
            "visible":true,"ZOrder":6,"width":20,"height":10,"sizeType":1,"positionType":1,"sizePercentX":0.5,
            "sizePercentY":0.25,"positionPercentX":0.125,"positionPercentY":0.75})",
         [](ui::Widget* w, bool) {
             EXPECT_EQ(w->getName(), "n");
             EXPECT_EQ(w->getTag(), 3);
             EXPECT_EQ(w->getActionTag(), 77);
             EXPECT_TRUE(w->isTouchEnabled());
             EXPECT_EQ(w->getScaleX(), 2.0f);
             EXPECT_EQ(w->getScaleY(), 3.0f);
             EXPECT_EQ(w->getRotation(), 30.0f);
             EXPECT_TRUE(w->isVisible());
             EXPECT_EQ(w->getLocalZOrder(), 6);
             // The plain size is still 20 by 10 although percentages are given too; those are
             // stored separately and checked below.
             EXPECT_EQ(w->getContentSize(), Size(20, 10));
             EXPECT_EQ(w->getPositionType(), ui::Widget::PositionType::PERCENT);
             EXPECT_EQ(w->getSizePercent(), Vec2(0.5f, 0.25f));
             EXPECT_EQ(w->getPositionPercent(), Vec2(0.125f, 0.75f));
         }},
        {R"({"adaptScreen":true,"width":5,"height":5})",
         [window](ui::Widget* w, bool) { EXPECT_EQ(w->getContentSize(), window); }},
        {R"({"opacity":300,"colorR":0,"anchorPointX":1,"flipY":true})",
         [](ui::Widget* w, bool) {
             // Opacity keeps the low eight bits instead of being clamped: 300 - 256 = 44, not 255.
             EXPECT_EQ(w->getOpacity(), 300 & 0xFF);
             // Only red is given, as 0. The missing green and blue count as 255, which turns white
             // into cyan.
             EXPECT_EQ(w->getColor(), Color3B(0, 255, 255));
             // One anchor key is enough to set the anchor, and the missing coordinate comes from
             // the widget: x becomes 1 while y keeps the 0.3 from freshWidget().
             EXPECT_EQ(w->getAnchorPoint(), Vec2(1, 0.3f));
             EXPECT_FALSE(w->isFlippedX());
             EXPECT_TRUE(w->isFlippedY());
         }},
        {R"({"layoutParameter":{"type":0,"marginLeft":9}})",
         [](ui::Widget* w, bool) { EXPECT_EQ(w->getLayoutParameter(), nullptr); }},
        {R"({"layoutParameter":{"type":1,"gravity":3,"marginLeft":1,"marginTop":2,"marginRight":3,"marginDown":4}})",
         [](ui::Widget* w, bool) {
             // Type 1 selects the linear parameter and gravity 3 means RIGHT. The cast gives null
             // for another parameter class, and the ASSERT then leaves just this lambda.
             auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(linear, nullptr);
             EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::LinearGravity::RIGHT);
             // Margins are in the order left, top, right, bottom, so "marginDown" ends up as the
             // fourth value.
             EXPECT_TRUE(linear->getMargin().equals(ui::Margin(1, 2, 3, 4)));
         }},
        {R"({"layoutParameter":{"type":2,"relativeName":"me","relativeToName":"them","align":9,"marginDown":8}})",
         [](ui::Widget* w, bool) {
             auto* relative = dynamic_cast<ui::RelativeLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(relative, nullptr);
             EXPECT_EQ(relative->getRelativeName(), "me");
             EXPECT_EQ(relative->getRelativeToWidgetName(), "them");
             // The enum is compared as a number to show that the 9 from the options arrives
             // unchanged.
             EXPECT_EQ(static_cast<int>(relative->getAlign()), 9);
             // Margins that are not named count as 0, so only the bottom is 8.
             EXPECT_TRUE(relative->getMargin().equals(ui::Margin(0, 0, 0, 8)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        {
            SCOPED_TRACE("JSON");
            // Each road gets its own widget, otherwise values set by the JSON pass could hide a
            // key that the document pass failed to apply.
            ui::Widget* widget = freshWidget();
            const rapidjson::Document options = parse(c.options);
            WidgetReader::getInstance()->applyJsonProperties(widget, options);
            WidgetReader::getInstance()->applyJsonColorProperties(widget, options);
            c.check(widget, false);
        }
        {
            SCOPED_TRACE("document");
            ui::Widget* widget = freshWidget();
            // The document road whitens and sets the colour group only
            // through the concrete readers; "adaptScreen" is the layout
            // reader's own key, so it has no effect here.
            applyDocument(widget, c.options, true);
            // The adaptScreen case also gives a width and height of 5. JSON replaces them with the
            // window size, but here they are applied as written, so the shared check cannot be
            // used.
            if (std::string(c.options).find("adaptScreen") == std::string::npos)
                c.check(widget, true);
            else
                EXPECT_EQ(widget->getContentSize(), Size(5, 5));
        }
    }
}

TEST_F(WidgetReaderOlderRoadsTest, DocumentTextsAndWhatOnePassLeavesTheNext)
{
    // Booleans are true only for the text 1; an empty name is "default".
    ui::Widget* widget = freshWidget();
    // The values are quoted to control the exact text that is read. "2" is a number but not true,
    // and "12abc" gives the tag 12 from its leading digits.
    applyDocument(widget, R"({"name":"","touchAble":"2","visible":"1","tag":"12abc"})", false);
    EXPECT_EQ(widget->getName(), "default");
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->getTag(), 12);

    // A widget read after another by the same reader keeps its own size,
    // percentages and position where its node is silent.
    ui::Widget* first = freshWidget();
    // This pass leaves a size, a percentage and an x position behind in the shared reader's hands.
    // The second widget's node names none of them, so a leftover would show as 30 by 20, 0.5 or x
    // = 9.
    applyDocument(first, R"({"width":30,"height":20,"sizePercentX":0.5,"x":9})", false);
    EXPECT_EQ(first->getContentSize(), Size(30, 20));
    ui::Widget* second = freshWidget();
    second->setPosition(Vec2(1, 2));
    applyDocument(second, R"({"tag":1})", false);
    EXPECT_EQ(second->getContentSize(), Size(7, 7));
    EXPECT_EQ(second->getSizePercent(), Vec2::ZERO);
    EXPECT_EQ(second->getPosition(), Vec2(1, 2));
    // A widget that ignores its size is not sized by the pass.
    ui::Widget* ignoring = freshWidget();
    // The node switches the widget to ignoring its size, so the 30 by 20 in the same node must not
    // be applied.
    applyDocument(ignoring, R"({"ignoreSize":true,"width":30,"height":20})", false);
    EXPECT_NE(ignoring->getContentSize(), Size(30, 20));
}

TEST_F(WidgetReaderOlderRoadsTest, ResourcePathsAndTextConversions)
{
    GUIReader::getInstance()->setFilePath("ui/");
    WidgetReader* reader = WidgetReader::getInstance();
    struct JsonCase {
        const char* resource;
        int type;
        const char* path;
    };
    // Type 0 puts the reader's file path in front, giving "ui/" + "a.png". Type 1 returns the name
    // as it stands, and type 2 is not resolved. A missing key, a path that climbs out with "..",
    // and a value that is not a string give no path either.
    const JsonCase jsonCases[] = {
        {R"({"path":"a.png"})", 0, "ui/a.png"}, {R"({"path":"a.png"})", 1, "a.png"}, {R"({"path":"a.png"})", 2, ""},
        {R"({"plistFile":"x"})", 0, ""},        {R"({"path":"../a.png"})", 0, ""},   {R"({"path":7})", 0, ""},
    };
    for (const JsonCase& c : jsonCases) {
        const rapidjson::Document resource = parse(c.resource);
        EXPECT_EQ(reader->jsonResourcePath(resource, "path", c.type), c.path) << c.resource << " " << c.type;
    }
    EXPECT_TRUE(loggedLine("../a.png"));

    struct DocumentCase {
        const char* resource; // read by position: path first
        int type;
        const char* path;
    };
    // A two-character path such as "ab" is not resolved even with type 0, while "abc.png" is. In
    // the last case the node says 0 but the argument is 3, which shows that the argument decides.
    const DocumentCase documentCases[] = {
        {R"({"path":"abc.png","plistFile":"","resourceType":0})", 0, "ui/abc.png"},
        {R"({"path":"abc.png","plistFile":"","resourceType":1})", 1, "abc.png"},
        {R"({"path":"ab","plistFile":"","resourceType":0})", 0, ""},
        {R"({"path":"abc.png","plistFile":"","resourceType":0})", 3, ""},
    };
    for (const DocumentCase& c : documentCases) {
        const std::string bytes = test::studio::buildUiDocument(c.resource, true);
        BinDocLoader loader;
        ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(reader->documentResourcePath(&loader, loader.getRootNode(), c.type), c.path) << c.resource;
    }

    // Integer parsing stops at the first character that is not a digit, and a text without leading
    // digits gives 0 instead of an error.
    EXPECT_EQ(WidgetReader::parseIntValue("12abc"), 12);
    EXPECT_EQ(WidgetReader::parseIntValue("abc"), 0);
    EXPECT_FLOAT_EQ(WidgetReader::parseFloatValue("2.5"), 2.5f);
    // Only "01x" is expected to be true, as its leading number is 1 and the rest is ignored. The
    // word "true" does not count, and neither does another number such as 2.
    for (const char* text : {"true", "2", "", "01x"})
        EXPECT_EQ(WidgetReader::parseBoolValue(text), std::string(text) == "01x") << text;
}

} // namespace
} // namespace e2d
