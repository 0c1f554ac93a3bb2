// Older UI files read by the GUI reader: the version picks the builder, the
// early files' classes with their own keys, the tree's attachment rules, the
// design size and sprite sheets, custom classes with their custom
// properties, and refusals of what cannot be read.
#include "editor-support/studio/StudioFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "editor-support/studio/gui/GUIReader.h"
#include "editor-support/studio/gui/WidgetPropertiesReader.h"
#include "fixtures/OlderUiFixtures.h"
#include "ui/layout/Layout.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextAtlas.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace e2d {
namespace {

using ::studio::GUIReader;
using test::studio::UiFile;
using test::studio::UiWidget;

// Feeds generated UI files to the GUI reader and compares the widgets it builds, and the lines it
// logs, with what the file asked for. A test describes a tree of UiWidget records, fileOf wraps it
// with a version, and load renders it as JSON text or as a binary document, writes it into the
// fixture's folder and reads it back by name. The version and the form together decide which of
// two builders runs, so many tests repeat one tree over several pairs. The reader, the object
// factory and the sprite frame cache are singletons, so names registered or loaded early in a test
// serve its later loads.
enum class Form { JSON, DOCUMENT, PACKED_DOCUMENT };

// A widget class only the tests know, read by the plain widget's reader.
class CustomWidget : public ui::Widget {
public:
    // Has the plain function shape the object factory takes, so a UI file can name the class by
    // its registered string. The widget comes back autoreleased: whoever wants to keep it past the
    // pool's next clearing must retain it or add it to a parent.
    static Ref* createInstance()
    {
        auto* widget = new CustomWidget();
        // A failed init deletes the widget directly, which is allowed only because autorelease has
        // not run yet. After that call the pool owns the reference, and a delete here would leave
        // it a dangling pointer.
        if (!widget->init()) {
            delete widget;
            return nullptr;
        }
        widget->autorelease();
        return widget;
    }
};

// Receives custom properties through the parse maps.
class CustomProperties : public Ref {
public:
    // Records the call instead of changing the widget, so a test can tell whether, for which class
    // and with which parsed value the reader called. The parameter list has to match
    // GUIReader::ParseCallback, because the tests cast this method to that type.
    void apply(const std::string& className, Ref* widget, const rapidjson::Value& custom)
    {
        calls.push_back(className);
        target = widget;
        // Each check guards the next: HasMember needs an object, and GetInt needs an int. Anything
        // else gives -1, so {"power":7} records 7 while {"power":"7"} records -1.
        power =
            custom.IsObject() && custom.HasMember("power") && custom["power"].IsInt() ? custom["power"].GetInt() : -1;
    }
    std::vector<std::string> calls;
    // Only compared with the loaded widget. It holds no reference, so it must not be followed once
    // the pool is cleared.
    Ref* target = nullptr;
    // Starts at 0, which differs from the -1 of a call without a usable number, so a missing call
    // and a useless one can be told apart.
    int power = 0;
};

// Adds the write-and-load round trip and the cleanup of the GUI reader to the shared studio
// fixture.
class GUIReaderTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        // Drops the reader together with the parse maps that a test has filled. Those hold the
        // address of a local of the test body, which is already gone when this runs.
        GUIReader::destroyInstance();
        // The trees go first: their labels give their glyph atlases back.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        StudioFixture::TearDown();
    }

    // Writes the file in the form and loads it back by its name.
    ui::Widget* load(const UiFile& file, Form form, const std::string& name = "ui/panel")
    {
        // The JSON text is the source of both forms: the binary document is made from this same
        // text, so a difference between the results comes from the form and not from the tree.
        const std::string json = test::studio::buildUiJson(file);
        if (form == Form::JSON) {
            tree.write(name + ".json", json);
            return GUIReader::getInstance()->widgetFromJsonFile((name + ".json").c_str());
        }
        // PACKED_DOCUMENT differs from DOCUMENT by this flag alone. Both go under the .csb name
        // and through the same reader call, so the reader has to tell them apart by their content.
        tree.write(name + ".csb", test::studio::buildUiDocument(json, form == Form::PACKED_DOCUMENT));
        return GUIReader::getInstance()->widgetFromBinaryFile((name + ".csb").c_str());
    }

    static UiFile fileOf(const UiWidget& root, const char* version = "1.6.0.0")
    {
        UiFile file;
        file.version = version ? std::optional<std::string>(version) : std::nullopt;
        file.tree = root;
        return file;
    }

    // Null for a null parent, an index past the end or a child that is no widget. That lets a test
    // write child(load(...), 0) and assert on the result once, whichever step failed.
    static ui::Widget* child(Node* parent, std::size_t index)
    {
        return parent && index < parent->getChildrenCount() ? dynamic_cast<ui::Widget*>(parent->getChildren().at(index))
                                                            : nullptr;
    }
};

TEST_F(GUIReaderTest, VersionTextsGiveTheirNumbers)
{
    struct Case {
        const char* text;
        bool fits;
        int number;
    };
    // A part is read up to its first character that is no digit, after optional blanks and a sign:
    // " +2.-1.4x.0" is 2000 - 100 + 40 + 0 = 1940, and the x in "12.x.3.4" counts 0, giving 12034.
    // The limits are met exactly by 2147483000 + 600 + 40 + 7 = 2147483647; one more in the last
    // part is refused.
    const Case cases[] = {
        {"1.6.0.0", true, 1600},
        {"0.3.0.0", true, 300},
        {"0.2.4.0", true, 240},
        {"1.6.0", true, 0},
        {"", true, 0},
        {"x.y.z.w", true, 0},
        {"12.x.3.4", true, 12034},
        {"1.6.0.0.9", true, 1600},
        {" +2.-1.4x.0", true, 1940},
        {"-1.0.0.0", true, -1000},
        {"2147483.6.4.7", true, 2147483647},
        {"-2147483.-6.-4.-8", true, -2147483647 - 1},
        {"0.0.0.2147483647", true, 2147483647},
        // The number, or a part by itself, past the int range.
        {"3000000.0.0.0", false, 0},
        {"-3000000.0.0.0", false, 0},
        {"2147483.6.4.8", false, 0},
        {"0.0.0.2147483648", false, 0},
        {"0.0.0.-2147483649", false, 0},
        {"99999999999999999999999.0.0.0", false, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each text, because the texts that fit are expected to leave no refusal line,
        // and one left from an earlier case would break that.
        logCapture->clear();
        // A start value that no case expects, so the check below also proves that the number is
        // written when the text is refused. It is then 0.
        int number = -7;
        EXPECT_EQ(GUIReader::readVersionInteger(c.text, &number), c.fits) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        // This call returns the number alone, so a refused version looks the same as one worth 0.
        // Code that must tell them apart needs the bool of readVersionInteger.
        EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(c.text), c.number) << c.text;
        EXPECT_EQ(loggedLine(std::string("the version '") + c.text + "' is refused"), !c.fits) << c.text;
    }
    // A null text counts as a version of 0, like a text with too few parts.
    EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(nullptr), 0);
}

// A version that overflows ends the load before a builder is chosen, in both forms. Without that,
// its number would be 0 and the JSON file would pass for an early one.
TEST_F(GUIReaderTest, FilesWhoseVersionDoesNotFitAreRefused)
{
    UiWidget root{"Panel", R"({"name":"root","width":50,"height":40})", {}};
    for (Form form : {Form::JSON, Form::DOCUMENT}) {
        // The first two overflow in the weighted sum, 3000000 * 1000 being past the int range on
        // either side. The third has a part that does not fit by itself.
        for (const char* version : {"3000000.0.0.0", "-3000000.0.0.0", "1.99999999999.0.0"}) {
            SCOPED_TRACE(testing::Message() << version << " form " << int(form));
            logCapture->clear();
            EXPECT_EQ(load(fileOf(root, version), form, "ui/huge"), nullptr);
            // The message names the file as it was passed in, extension included, so the expected
            // name follows the form.
            const std::string name = form == Form::JSON ? "ui/huge.json" : "ui/huge.csb";
            EXPECT_TRUE(loggedLine("'" + name + "' is refused: the number of its version '" + version +
                                   "' does not fit an int"));
        }
    }
}

// Uses two children that each exist in one set of classes only. Whichever builder runs keeps one
// and logs the other as unknown, so the surviving child shows which builder it was.
TEST_F(GUIReaderTest, VersionAndFormChooseTheBuilder)
{
    // "DragPanel" is a class of the early files only, "ListView" of the later ones.
    UiWidget root{
        "Panel", R"({"name":"root","width":50,"height":40})", {{"DragPanel", "{}", {}}, {"ListView", "{}", {}}}};
    enum class Built { EARLY, LATER, NOTHING };
    struct Case {
        const char* version;
        Form form;
        Built built;
    };
    // "1.6.0" looks recent but has three parts, so its number is 0 and it goes to the early
    // builder, just as a file without a version does. For JSON the cases pin 240 as early and 300
    // as later.
    const Case cases[] = {
        {nullptr, Form::JSON, Built::EARLY},
        {"0.2.4.0", Form::JSON, Built::EARLY},
        {"1.6.0", Form::JSON, Built::EARLY},
        {"0.3.0.0", Form::JSON, Built::LATER},
        {"1.6.0.0", Form::JSON, Built::LATER},
        {nullptr, Form::DOCUMENT, Built::NOTHING},
        {"0.2.4.0", Form::DOCUMENT, Built::NOTHING},
        {"1.6.0.0", Form::DOCUMENT, Built::LATER},
        {"1.6.0.0", Form::PACKED_DOCUMENT, Built::LATER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.version ? c.version : "no version") << " form " << int(c.form));
        logCapture->clear();
        ui::Widget* widget = load(fileOf(root, c.version), c.form);
        // The refusal leaves no widget to look at, so the case ends here and skips the checks of
        // the tree and of the file path.
        if (c.built == Built::NOTHING) {
            EXPECT_EQ(widget, nullptr);
            EXPECT_TRUE(loggedLine("only 0.2.5.0 and later are read"));
            continue;
        }
        ASSERT_NE(dynamic_cast<ui::Layout*>(widget), nullptr);
        // The unknown class is dropped without failing the load, and the known one moves to index
        // 0. That is why both branches below read child 0.
        ASSERT_EQ(widget->getChildrenCount(), 1u);
        if (c.built == Built::EARLY) {
            EXPECT_EQ(widget->getName(), "root");
            EXPECT_EQ(widget->getContentSize(), Size(50, 40));
            EXPECT_NE(dynamic_cast<ui::ScrollView*>(child(widget, 0)), nullptr);
            EXPECT_TRUE(loggedLine("unknown widget class 'ListView'"));
        } else {
            EXPECT_NE(dynamic_cast<ui::ListView*>(child(widget, 0)), nullptr);
            EXPECT_TRUE(loggedLine("unknown widget class 'DragPanel'"));
        }
        // Loading "ui/panel.json" leaves the folder part of the name, with its slash, as the
        // reader's file path. Image names in JSON files are resolved against it.
        EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "ui/");
    }
}

// Builds one tree holding a child of each shared class and loads it over four roads. The same
// expectations hold on each road, so the two builders and the two document encodings must agree on
// these keys.
TEST_F(GUIReaderTest, EveryVersionAndFormBuildsTheTreeOfWidgetTypes)
{
    // One child of each class the early and the later files share, each with
    // the common keys and one key of its own that both builders read.
    struct Kind {
        const char* className;
        const char* ownKey;
        std::function<bool(ui::Widget*)> isKind;
        std::function<void(ui::Widget*)> checkOwn;
    };
    // A key belongs here only if both builders spell it alike. Image keys do not qualify: early
    // files have a plain "normal" string where later ones have a "normalData" object. The Panel
    // entry also rules out ScrollView, which would pass as a Layout.
    const Kind kinds[] = {
        {"Button", R"("text":"Go")", [](ui::Widget* w) { return dynamic_cast<ui::Button*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Button*>(w)->getTitleText(), "Go"); }},
        {"TextButton", R"("text":"Go")", [](ui::Widget* w) { return dynamic_cast<ui::Button*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Button*>(w)->getTitleText(), "Go"); }},
        {"CheckBox", R"("touchAble":true)", [](ui::Widget* w) { return dynamic_cast<ui::CheckBox*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_TRUE(w->isTouchEnabled()); }},
        {"ImageView", R"("touchAble":true)", [](ui::Widget* w) { return dynamic_cast<ui::ImageView*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_TRUE(w->isTouchEnabled()); }},
        {"Label", R"("text":"hi")", [](ui::Widget* w) { return dynamic_cast<ui::Text*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getString(), "hi"); }},
        {"TextArea", R"("text":"hi")", [](ui::Widget* w) { return dynamic_cast<ui::Text*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getString(), "hi"); }},
        {"LabelAtlas", R"("touchAble":true)", [](ui::Widget* w) { return dynamic_cast<ui::TextAtlas*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_TRUE(w->isTouchEnabled()); }},
        {"LoadingBar", R"("percent":40)", [](ui::Widget* w) { return dynamic_cast<ui::LoadingBar*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::LoadingBar*>(w)->getPercent(), 40.0f); }},
        {"Slider", R"("percent":25)", [](ui::Widget* w) { return dynamic_cast<ui::Slider*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Slider*>(w)->getPercent(), 25); }},
        {"TextField", R"("placeHolder":"who")",
         [](ui::Widget* w) { return dynamic_cast<ui::TextField*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::TextField*>(w)->getPlaceHolder(), "who"); }},
        {"Panel", R"("clipAble":true)",
         [](ui::Widget* w) { return dynamic_cast<ui::Layout*>(w) && !dynamic_cast<ui::ScrollView*>(w); },
         [](ui::Widget* w) { EXPECT_TRUE(static_cast<ui::Layout*>(w)->isClippingEnabled()); }},
        {"ScrollView", R"("innerWidth":500,"innerHeight":400)",
         [](ui::Widget* w) { return dynamic_cast<ui::ScrollView*>(w) != nullptr; },
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::ScrollView*>(w)->getInnerContainerSize(), Size(500, 400)); }},
    };
    UiWidget root{"Panel", R"({"name":"root"})", {}};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        // Gives each child values that depend on its index, so swapped or shifted children are
        // noticed. For i = 1 the options are
        // {"name":"TextButton","tag":2,"x":10,"y":5,"text":"Go"}.
        const std::string options = "{\"name\":\"" + std::string(kinds[i].className) +
                                    "\",\"tag\":" + std::to_string(i + 1) + ",\"x\":" + std::to_string(10 * i) +
                                    ",\"y\":5," + kinds[i].ownKey + "}";
        root.children.push_back({kinds[i].className, options, {}});
    }
    struct Road {
        const char* version;
        Form form;
    };
    for (const Road& road : {Road{"0.2.4.0", Form::JSON}, Road{"1.6.0.0", Form::JSON}, Road{"1.6.0.0", Form::DOCUMENT},
                             Road{"1.6.0.0", Form::PACKED_DOCUMENT}}) {
        SCOPED_TRACE(testing::Message() << road.version << " form " << int(road.form));
        ui::Widget* widget = load(fileOf(root, road.version), road.form);
        ASSERT_NE(dynamic_cast<ui::Layout*>(widget), nullptr);
        EXPECT_EQ(widget->getName(), "root");
        // The counts must match before the children are compared by index, since one skipped child
        // would shift those after it and produce misleading failures.
        ASSERT_EQ(widget->getChildrenCount(), std::size(kinds));
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            SCOPED_TRACE(kinds[i].className);
            ui::Widget* made = child(widget, i);
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(kinds[i].isKind(made));
            EXPECT_EQ(made->getName(), kinds[i].className);
            EXPECT_EQ(made->getTag(), static_cast<int>(i + 1));
            EXPECT_EQ(made->getPosition(), Vec2(10.0f * i, 5));
            kinds[i].checkOwn(made);
        }
    }
}

TEST_F(GUIReaderTest, EarlyFilesGiveEachClassItsOwnKeys)
{
    // The images lie in ui/ because the file is loaded as "ui/panel.json" and its options name
    // them relative to that folder: "normal.png" becomes "ui/normal.png".
    writeImage("ui/normal.png", atlasPixels());
    writeImage("ui/bar.png", atlasPixels());
    writePlist("sheet.plist",
               dict("frames", dict("red", real("x", 0) + real("y", 0) + real("width", 8) + real("height", 8) +
                                              integer("originalWidth", 8) + integer("originalHeight", 8))) +
                   metadata(0));
    // Loaded by hand, since these files list no sheets of their own. The TextButton case needs the
    // frame "red" to be in the cache before its widget is built.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    // Stays in force for each load below. Sizes written in the options are points already and are
    // expected unscaled, such as 40 x 30 for the image view and 300 for the slider.
    Director::getInstance()->setContentScaleFactor(2.0f);
    writeImage("ui/digits.png", atlasPixels());

    struct Case {
        const char* className;
        const char* options;
        std::function<void(ui::Widget*)> check;
    };
    const Case cases[] = {
        {"Button",
         R"({"name":"ok","tag":4,"x":10,"y":20,"normal":"normal.png","pressed":"normal.png","text":"Go",
             "fontSize":18,"textColorR":0,"ZOrder":3,"visible":false,"colorG":0,"anchorPointX":1,"flipX":true})",
         [](ui::Widget* w) {
             auto* button = dynamic_cast<ui::Button*>(w);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getName(), "ok");
             EXPECT_EQ(button->getTag(), 4);
             EXPECT_EQ(button->getPosition(), Vec2(10, 20));
             // The folder of the UI file is put in front of an image file's name. Type 0 on the
             // next line marks it as a file, where 1 marks a sprite frame.
             EXPECT_EQ(button->getNormalFile().file, "ui/normal.png");
             EXPECT_EQ(button->getNormalFile().type, 0);
             EXPECT_EQ(button->getDisabledFile().file, "");
             EXPECT_EQ(button->getTitleText(), "Go");
             EXPECT_EQ(button->getTitleFontSize(), 18.0f);
             EXPECT_EQ(button->getLocalZOrder(), 3);
             EXPECT_FALSE(button->isVisible());
             // Only colorG is given. The absent red and blue channels count as 255, which turns a
             // single 0 into magenta.
             EXPECT_EQ(button->getColor(), Color3B(255, 0, 255));
             // The axes are read separately: anchorPointX is 1, while the absent Y stays at the
             // widget's middle, 0.5.
             EXPECT_EQ(button->getAnchorPoint(), Vec2(1, 0.5f));
             EXPECT_TRUE(button->isFlippedX());
         }},
        {"TextButton", R"({"useMergedTexture":true,"normal":"red","pressed":"","disabled":"red"})",
         [](ui::Widget* w) {
             auto* button = dynamic_cast<ui::Button*>(w);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->getName(), "default");
             // With useMergedTexture the names are sprite frames, not files, so the folder is not
             // put in front of them.
             EXPECT_EQ(button->getNormalFile().file, "red");
             EXPECT_EQ(button->getNormalFile().type, 1);
             EXPECT_EQ(button->getColor(), Color3B::WHITE);
         }},
        {"CheckBox", R"({"backGroundBox":"normal.png","selectedState":true})",
         [](ui::Widget* w) {
             auto* box = dynamic_cast<ui::CheckBox*>(w);
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(box->isSelected());
             EXPECT_EQ(box->getBackNormalFile().file, "ui/normal.png");
         }},
        {"ImageView", R"({"fileName":"normal.png","scale9Enable":true,"scale9Width":40,"scale9Height":30})",
         [](ui::Widget* w) {
             auto* image = dynamic_cast<ui::ImageView*>(w);
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(image->getRenderFile().file, "ui/normal.png");
             EXPECT_EQ(image->getContentSize(), Size(40, 30));
         }},
        {"Label", R"({"text":"hello","fontSize":20,"hAlignment":2})",
         [](ui::Widget* w) {
             auto* text = dynamic_cast<ui::Text*>(w);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getString(), "hello");
             EXPECT_EQ(text->getFontSize(), 20.0f);
             EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
         }},
        {"TextArea", R"({"hAlignment":7})",
         [](ui::Widget* w) {
             auto* text = dynamic_cast<ui::Text*>(w);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getString(), "");
             // Alignment 7 names no alignment and falls back to LEFT, whereas the 2 of the Label
             // case is a real one, RIGHT.
             EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT);
         }},
        {"LabelAtlas",
         R"({"stringValue":"12","charMapFile":"digits.png","itemWidth":8,"itemHeight":8,"startCharMap":"0"})",
         [](ui::Widget* w) {
             auto* atlas = dynamic_cast<ui::TextAtlas*>(w);
             ASSERT_NE(atlas, nullptr);
             EXPECT_EQ(atlas->getString(), "12");
             // Cells of 8 pixels are 4 points at a content scale factor of 2.
             EXPECT_EQ(atlas->getRenderFile().file, "ui/digits.png");
         }},
        {"LoadingBar", R"({"texture":"bar.png","direction":1,"percent":40})",
         [](ui::Widget* w) {
             auto* bar = dynamic_cast<ui::LoadingBar*>(w);
             ASSERT_NE(bar, nullptr);
             EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);
             EXPECT_EQ(bar->getPercent(), 40.0f);
         }},
        {"Slider", R"({"barTextureScale9Enable":true,"barFileName":"bar.png","length":300,"percent":25})",
         [](ui::Widget* w) {
             auto* slider = dynamic_cast<ui::Slider*>(w);
             ASSERT_NE(slider, nullptr);
             // The length sets the width here with the nine-slice flag on. Without a size of its
             // own in the options, the slider takes 300 from it.
             EXPECT_EQ(slider->getContentSize().width, 300.0f);
             EXPECT_EQ(slider->getPercent(), 25);
         }},
        {"TextField",
         R"({"placeHolder":"name","maxLengthEnable":true,"maxLength":6,"passwordEnable":true,"fontSize":14})",
         [](ui::Widget* w) {
             auto* field = dynamic_cast<ui::TextField*>(w);
             ASSERT_NE(field, nullptr);
             EXPECT_EQ(field->getPlaceHolder(), "name");
             EXPECT_EQ(field->getMaxLength(), 6);
             EXPECT_TRUE(field->isPasswordEnabled());
             EXPECT_EQ(field->getFontSize(), 14);
         }},
        {"Panel", R"({"clipAble":true})",
         [](ui::Widget* w) {
             auto* panel = dynamic_cast<ui::Layout*>(w);
             ASSERT_NE(panel, nullptr);
             EXPECT_TRUE(panel->isClippingEnabled());
             // Neither colorType nor an opacity is given, so the panel draws no background colour.
             // The DragPanel case sets both and gets SOLID and 200.
             EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::NONE);
             EXPECT_EQ(panel->getBackGroundColorOpacity(), 0);
         }},
        {"DragPanel", R"({"clipAble":false,"innerWidth":500,"innerHeight":400,"direction":2.7,"bounceEnable":true,
                          "width":100,"height":100,"colorType":1,"bgColorOpacity":200})",
         [](ui::Widget* w) {
             auto* scroll = dynamic_cast<ui::ScrollView*>(w);
             ASSERT_NE(scroll, nullptr);
             EXPECT_TRUE(scroll->isClippingEnabled()) << "left as the scroll view made it";
             EXPECT_EQ(scroll->getInnerContainerSize(), Size(500, 400));
             // A fractional direction is accepted: 2.7 selects HORIZONTAL rather than being
             // dropped as a value of the wrong type.
             EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_TRUE(scroll->isBounceEnabled());
             EXPECT_EQ(scroll->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
             EXPECT_EQ(scroll->getBackGroundColorOpacity(), 200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // A fresh tree for each case, with the widget as the panel's only child. The panel carries
        // no options, so what the check sees comes from the case's own keys or from defaults.
        ui::Widget* root = load(fileOf({"Panel", "{}", {{c.className, c.options, {}}}}, "0.2.4.0"), Form::JSON);
        ASSERT_NE(root, nullptr);
        ui::Widget* widget = child(root, 0);
        ASSERT_NE(widget, nullptr);
        c.check(widget);
    }
}

// How a child is attached depends on its parent: a page view takes it as a page, a list view as an
// item, and a plain widget as an ordinary child whose position is corrected.
TEST_F(GUIReaderTest, ChildrenArePagesItemsOrPlacedFromTheirParentsAnchor)
{
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("GuiTestWidget", &CustomWidget::createInstance));
    // Used both as a list item and as the child of a plain widget. Its position of (5, 6) is
    // checked only in the second role, as a list lays out its items itself.
    const UiWidget plain{"GuiTestWidget", R"({"x":5,"y":6,"width":10,"height":10})", {}};
    const UiWidget root{"Panel",
                        "{}",
                        {{"PageView", "{}", {{"Panel", "{}", {}}, {"Panel", "{}", {}}}},
                         {"ListView", "{}", {plain, plain}},
                         {"GuiTestWidget", R"({"ignoreSize":false,"width":100,"height":40})", {plain}}}};
    for (Form form : {Form::JSON, Form::DOCUMENT}) {
        SCOPED_TRACE(int(form));
        ui::Widget* widget = load(fileOf(root), form);
        ASSERT_NE(widget, nullptr);
        auto* pages = dynamic_cast<ui::PageView*>(child(widget, 0));
        auto* list = dynamic_cast<ui::ListView*>(child(widget, 1));
        ui::Widget* parent = child(widget, 2);
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(parent, nullptr);
        // Asks for the items and not for the children: a child merely added to the view as a node
        // would not be counted as a page or an item.
        EXPECT_EQ(pages->getItems().size(), 2u);
        EXPECT_EQ(list->getItems().size(), 2u);
        // A child of a plain widget moves by the parent's anchor in points (50, 20).
        ui::Widget* placed = child(parent, 0);
        ASSERT_NE(placed, nullptr);
        // The parent is 100 x 40 with its anchor in the middle, so the offset is (50, 20) and (5,
        // 6) ends up at (55, 26). File positions count from the parent's anchor, node positions
        // from its lower left corner.
        EXPECT_EQ(placed->getPosition(), Vec2(55, 26));
    }
}

// A custom class needs three things under one name: a factory entry to create it, an object to
// receive its properties and a method to call on that object.
TEST_F(GUIReaderTest, CustomClassesGetTheirPropertiesThroughTheParseMaps)
{
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("GuiTestWidget", &CustomWidget::createInstance));
    CustomProperties properties;
    GUIReader* reader = GUIReader::getInstance();
    reader->getParseObjectMap()["GuiTestWidget"] = &properties;
    // A pointer to a method of CustomProperties is narrowed to one of its base class. The call is
    // valid only on a real CustomProperties, so the entries of the two maps under one name must be
    // changed together.
    reader->getParseCallBackMap()["GuiTestWidget"] = static_cast<GUIReader::ParseCallback>(&CustomProperties::apply);
    // The custom properties are a JSON text inside a JSON string. The outer parse yields
    // {"power":7} as plain text, and a second parse turns that into the value which apply
    // receives.
    const UiWidget root{
        "Panel", "{}", {{"GuiTestWidget", R"({"name":"gauge","tag":9,"customProperty":"{\"power\":7}"})", {}}}};
    for (Form form : {Form::JSON, Form::PACKED_DOCUMENT}) {
        SCOPED_TRACE(int(form));
        // Emptied for each form, so the comparison with a single entry shows that one load makes
        // exactly one call.
        properties.calls.clear();
        ui::Widget* widget = child(load(fileOf(root), form), 0);
        ASSERT_NE(dynamic_cast<CustomWidget*>(widget), nullptr);
        // The plain widget's reader applied the common keys first.
        EXPECT_EQ(widget->getName(), "gauge");
        EXPECT_EQ(widget->getTag(), 9);
        ASSERT_EQ(properties.calls, std::vector<std::string>{"GuiTestWidget"});
        EXPECT_EQ(properties.target, widget);
        EXPECT_EQ(properties.power, 7);
    }
    // A class without entries is looked up without leaving any behind.
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("GuiOtherWidget", &CustomWidget::createInstance));
    // Properties that cannot be parsed cost only a log line: the widget itself is still built and
    // returned.
    ASSERT_NE(load(fileOf({"GuiOtherWidget", R"({"customProperty":"not json"})", {}}), Form::JSON), nullptr);
    EXPECT_TRUE(loggedLine("custom properties of a 'GuiOtherWidget' widget are not JSON"));
    // Reading a map with operator[] inserts an empty entry for a missing key. A count of 0 shows
    // that the reader's lookup does not do this.
    EXPECT_EQ(reader->getParseObjectMap().count("GuiOtherWidget"), 0u);
    EXPECT_EQ(reader->getParseCallBackMap().count("GuiOtherWidget"), 0u);
}

// Follows two things that belong to the file and not to a widget: the design size, which is
// recorded under the file's name and given to the root, and the sheets, which are loaded into the
// frame cache.
TEST_F(GUIReaderTest, DesignSizeAndSpriteSheetsOfTheFile)
{
    writeImage("ui/atlas.png", atlasPixels());
    const std::string frames =
        dict("frames", dict("green", real("x", 8) + real("y", 0) + real("width", 8) + real("height", 8) +
                                         integer("originalWidth", 8) + integer("originalHeight", 8))) +
        metadata(0);
    // The same sheet under two paths: one beside the UI file for the JSON rule, one at the top of
    // the search path for the document rule.
    writePlist("ui/sheet.plist", frames);
    writePlist("root.plist", frames);
    // The size recorded for a file that gives no usable design size of its own.
    const Size window = Director::getInstance()->getWinSize();
    struct Case {
        Form form;
        std::optional<float> width, height;
        // Places the design size behind the widget tree in the written file. This matters to a
        // document, whose fields are taken in the order they are stored.
        bool sizeLast;
        Size recorded;
        Size rootSize;
    };
    // A width of 0 makes the design size unusable, so the window's size is recorded, yet the root
    // still takes 0 x 200 as written. With no size in the file the root stays at zero.
    const Case cases[] = {
        {Form::JSON, 300.0f, 200.0f, false, Size(300, 200), Size(300, 200)},
        {Form::JSON, 0.0f, 200.0f, false, window, Size(0, 200)},
        {Form::JSON, std::nullopt, std::nullopt, false, window, Size::ZERO},
        {Form::DOCUMENT, 300.0f, 200.0f, false, Size(300, 200), Size(300, 200)},
        // Read after the tree, the size comes too late for it.
        {Form::DOCUMENT, 300.0f, 200.0f, true, window, Size::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.form) << " " << c.recorded.width);
        UiFile file = fileOf({"Panel", "{}", {}});
        file.designWidth = c.width;
        file.designHeight = c.height;
        file.designSizeLast = c.sizeLast;
        // Each case loads under the same base name, so the recorded size must be replaced by the
        // newer load. A stale 300 x 200 would fail the cases that expect the window's size.
        ui::Widget* widget = load(file, c.form, "ui/design");
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getContentSize(), c.rootSize);
        const std::string name = c.form == Form::JSON ? "ui/design.json" : "ui/design.csb";
        EXPECT_EQ(GUIReader::getInstance()->getDesignSize(name), c.recorded);
    }

    // A JSON file's sheets are in its folder; a document names them from the search paths.
    UiFile json = fileOf({"Panel", "{}", {}});
    json.textures = {"sheet.plist"};
    ASSERT_NE(load(json, Form::JSON), nullptr);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ui/sheet.plist"));
    UiFile document = json;
    // Named from the search root, without the "ui/" that the JSON file's sheet name received. That
    // is why this sheet was written outside the folder.
    document.textures = {"root.plist"};
    ASSERT_NE(load(document, Form::DOCUMENT), nullptr);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("root.plist"));
}

// Each kind of unreadable input gives a null widget and a log line naming the reason. The order of
// the cases matters little, as each removes the file it wrote.
TEST_F(GUIReaderTest, WhatCannotBeReadIsRefusedWithALogLine)
{
    struct Case {
        const char* what;
        std::string bytes; // the file; empty: no file at all
        Form form;
        const char* line;
    };
    // This local hides the fixture's member of the same name, which is why the loop below writes
    // and removes files through this->tree.
    const std::string tree = test::studio::buildUiJson(fileOf({"Panel", "{}", {}}));
    std::string truncated = test::studio::buildUiDocument(tree, false);
    // Half a document breaks off inside its data, so it must be rejected as a whole and not yield
    // the part of the tree that was still there.
    truncated.resize(truncated.size() / 2);
    // The failures come from successive stages: reading the file, parsing it, finding the tree
    // object, and finding the class. The "Spaceship" file has no version, so the early builder
    // meets the unknown class, while the file without a class goes to the later one.
    const Case cases[] = {
        {"missing file", "", Form::JSON, "cannot read the UI file"},
        {"missing document", "", Form::DOCUMENT, "cannot read the UI file"},
        {"not JSON", "{\"version\":\"1.6.0.0\",", Form::JSON, "is not JSON"},
        {"tree of the wrong type", R"({"version":"1.6.0.0","widgetTree":[1,2]})", Form::JSON, "gives no widget tree"},
        {"no class", R"({"version":"1.6.0.0","widgetTree":{"options":{}}})", Form::JSON, "unknown widget class ''"},
        {"unknown class", R"({"widgetTree":{"classname":"Spaceship"}})", Form::JSON,
         "unknown widget class 'Spaceship'"},
        {"truncated document", truncated, Form::DOCUMENT, "is not a binary UI document"},
        {"document without version", test::studio::buildUiDocument("[]", false), Form::DOCUMENT,
         "only 0.2.5.0 and later are read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logCapture->clear();
        // The cases share these two names, so a file left behind would be found by a later case
        // that expects something else.
        const std::string name = std::string("bad/") + (c.form == Form::JSON ? "file.json" : "file.csb");
        if (!c.bytes.empty())
            this->tree.write(name, c.bytes);
        ui::Widget* widget = c.form == Form::JSON ? GUIReader::getInstance()->widgetFromJsonFile(name.c_str())
                                                  : GUIReader::getInstance()->widgetFromBinaryFile(name.c_str());
        EXPECT_EQ(widget, nullptr);
        EXPECT_TRUE(loggedLine(c.line));
        if (!c.bytes.empty())
            std::remove(this->tree.path(name).c_str());
    }
}

// An image that cannot be found concerns one state of one widget. The button keeps its other
// image, and the tree is still returned.
TEST_F(GUIReaderTest, MissingImagesAreRefusedByTheirWidgetsAndTheTreeStillLoads)
{
    writeImage("ui/here.png", atlasPixels());
    struct Case {
        const char* version;
        Form form;
        const char* options;
    };
    // The same button in three spellings: plain file names for early files, an object with path
    // and resourceType for later JSON, and the same object with a plistFile for documents.
    const Case cases[] = {
        {"0.2.4.0", Form::JSON, R"({"normal":"gone.png","pressed":"here.png"})"},
        {"1.6.0.0", Form::JSON,
         R"({"normalData":{"path":"gone.png","resourceType":0},"pressedData":{"path":"here.png","resourceType":0}})"},
        {"1.6.0.0", Form::DOCUMENT,
         R"({"normalData":{"path":"gone.png","plistFile":"","resourceType":0},
             "pressedData":{"path":"here.png","plistFile":"","resourceType":0}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " form " << int(c.form));
        logCapture->clear();
        auto* button = dynamic_cast<ui::Button*>(
            child(load(fileOf({"Panel", "{}", {{"Button", c.options, {}}}}, c.version), c.form), 0));
        ASSERT_NE(button, nullptr);
        // The logged name already carries the folder, so the reader had resolved "gone.png" before
        // the image was refused.
        EXPECT_TRUE(loggedLine("ui/gone.png"));
        EXPECT_EQ(button->getPressedFile().file, "ui/here.png");
        EXPECT_EQ(button->getNormalFile().file, "");
    }
}

// Two kinds of odd input that must still give a tree: values of an unexpected type, and nesting
// beyond the reader's limit.
TEST_F(GUIReaderTest, WrongTypesReadAsDefaultsAndDeepTreesStopAtTheBound)
{
    // Every key of the wrong kind: the defaults hold and the children that
    // are no objects are skipped.
    const char* options = R"({"name":5,"x":"12","width":"wide","visible":"yes","colorR":"0","anchorPointX":null,
                              "text":7,"fontSize":"big","normal":["a"],"useMergedTexture":1})";
    for (const char* version : {"0.2.4.0", "1.6.0.0"}) {
        SCOPED_TRACE(version);
        UiFile file = fileOf({"Panel", options, {{"Button", options, {}}}}, version);
        std::string json = test::studio::buildUiJson(file);
        // The last "]}" in the text closes the root's list of children, so the three values land
        // behind the button, as [{...},7,"x",null]. The leading comma relies on the list already
        // having a child.
        json.insert(json.rfind("]}"), ",7,\"x\",null");
        // Written directly and not through load, which would build the text afresh and lose the
        // inserted values.
        tree.write("ui/wrong.json", json);
        ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/wrong.json");
        ASSERT_NE(root, nullptr);
        // The text "12" is not converted to a number, so x falls back to 0.
        EXPECT_EQ(root->getPosition(), Vec2::ZERO);
        EXPECT_EQ(root->getChildrenCount(), 1u);
        ui::Widget* button = child(root, 0);
        ASSERT_NE(dynamic_cast<ui::Button*>(button), nullptr);
        EXPECT_FALSE(root->isVisible()) << "a present value other than true reads false";
        EXPECT_EQ(button->getName(), "default");
        // A colour channel that is text: absent to the early files' reader,
        // present with the getter's default 0 to the widget readers.
        const bool early = std::string(version) == "0.2.4.0";
        // Only the red channel is given, as the text "0". Early files treat it as absent and use
        // 255, giving white; later files use 0 for it, while green and blue are truly absent and
        // stay 255.
        EXPECT_EQ(button->getColor(), early ? Color3B::WHITE : Color3B(0, 255, 255));
    }

    // A chain deeper than the bound stops there, logged once.
    UiWidget deepest{"Panel", "{}", {}};
    // Wraps the panel kMaxDepth + 10 times around the first one, giving kMaxDepth + 11 levels.
    // With the bound at 64 that is 75 levels, of which 64 may remain.
    for (int i = 0; i < ::studio::WidgetPropertiesReader::kMaxDepth + 10; ++i)
        deepest = UiWidget{"Panel", "{}", {deepest}};
    for (Form form : {Form::JSON, Form::DOCUMENT}) {
        logCapture->clear();
        ui::Widget* root = load(fileOf(deepest), form, "ui/deep");
        ASSERT_NE(root, nullptr);
        // The root counts as level 1, which is how the bound counts too. Following the first child
        // is enough, since no panel in the chain has a second one.
        int depth = 1;
        for (Node* node = root; node->getChildrenCount() > 0; node = node->getChildren().at(0))
            ++depth;
        EXPECT_EQ(depth, ::studio::WidgetPropertiesReader::kMaxDepth);
        EXPECT_TRUE(loggedLine("more than 64 levels"));
    }
}

} // namespace
} // namespace e2d
