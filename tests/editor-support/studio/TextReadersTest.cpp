// The text widget readers: editor XML written into their .csb tables and
// loaded back through the layout loader, hand-built tables for what the
// editor never writes, JSON layout records and binary-document options.
#include "editor-support/studio/StudioFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "base/PoolManager.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/CsbTextWidgets_generated.h"
#include "editor-support/studio/ILocalizationManager.h"
#include "editor-support/studio/LocalizationRegistry.h"
#include "editor-support/studio/reader/TextAtlasReader.h"
#include "editor-support/studio/reader/TextBMFontReader.h"
#include "editor-support/studio/reader/TextFieldReader.h"
#include "editor-support/studio/reader/TextReader.h"
#include "editor-support/studio/reader/WidgetReader.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextAtlas.h"
#include "ui/widgets/TextBMFont.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

namespace csb = ::studio::csb;
using Builder = flatbuffers::FlatBufferBuilder;
using TableOffset = flatbuffers::Offset<flatbuffers::Table>;

// Builds small layouts in memory, loads them and checks the widgets that come out. XML goes
// through a reader's table writer and then loadRecord, which wraps the options table in a
// one-child .csb layout; hand-built tables enter at loadRecord, and JSON text goes through
// loadJson. Document options skip the layout loader and are applied to a widget prepared by the
// test. The tests share a resource folder, the font ab.fnt and a language file, all set up before
// each test, and TearDown undoes the process-wide settings and caches in a fixed order.
class TextReadersTest : public test::StudioFixture {
protected:
    void SetUp() override
    {
        test::StudioFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // checked again before the resource folder is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A bitmap font of two glyphs, "A" and "B", on the atlas image.
        tree.write("ab.fnt", "info face=\"AB\" size=8 bold=0 italic=0 padding=0,0,0,0\n"
                             "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
                             "page id=0 file=\"atlas.png\"\n"
                             "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n"
                             "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n");
        // The last two entries hold a line feed, in the middle and at the start. A text field
        // shows only what stands before it: "first" for "two", and an empty string for "lead".
        tree.write("lang.bin", test::studio::buildLanguageFile(
                                   {{"greet", "Hello"}, {"two", "first\nsecond"}, {"lead", "\nafter"}}));
        ::studio::LocalizationRegistry::currentManager()->loadLanguageFile(
            FileUtils::getInstance()->fullPathForFilename("lang.bin"));
    }

    // The order counts: global settings first, then the pool with the widgets still waiting in it,
    // then the font caches those widgets may use, then the base fixture, and FreeType last.
    void TearDown() override
    {
        ::studio::LocalizationRegistry::currentManager()->loadLanguageFile("none.bin");
        // A test may have set this default; left in place it would change the font name of texts
        // in later tests. The check keeps a skipped test from creating a director here.
        if (Director::hasInstance())
            Director::getInstance()->setGlobalConfig("DEFAULT_FONT_NAME", Value());
        // Widgets left in the pool can still hold labels and their fonts, so they are released
        // before the caches are purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
        test::StudioFixture::TearDown();
        // Runs after the fixture has let go of its nodes, so that no font is still in use when the
        // library shuts down.
        FontFreeType::shutdownFreeType();
    }

    // A layout whose root holds one record of `className` with the options
    // table that `build` writes; the first child of the loaded root.
    template <typename W> W* loadRecord(const std::string& className, const std::function<TableOffset(Builder&)>& build)
    {
        // FlatBuffers cannot start a table while another is open, so the layout is built from the
        // inside out: options, record, root options, root node, file root. The 1024 bytes are only
        // the starting size; the builder grows.
        Builder b(1024);
        const TableOffset options = build(b);
        // The strings are arguments, so they are finished before the node table starts. Passing
        // the raw offset drops the table's type, which lets one slot carry the options of any
        // widget class; the class name tells them apart.
        const auto record = csb::CreateCsbNodeTree(b, b.CreateString(className), 0,
                                                   csb::CreateCsbNodeOptions(b, options.o), b.CreateString(""));
        const auto rootOptions = csb::CreateCsbWidgetOptions(b);
        const auto root = csb::CreateCsbNodeTree(b, b.CreateString("Node"), b.CreateVector(std::vector{record}),
                                                 csb::CreateCsbNodeOptions(b, rootOptions.o), b.CreateString(""));
        b.Finish(csb::CreateCsbRoot(b, 0, 0, 0, root));
        Data data;
        // The bytes are copied out of the builder, which keeps ownership of its own buffer.
        data.copy(b.GetBufferPointer(), static_cast<std::int64_t>(b.GetSize()));
        Node* node = CSLoader::createNode(data);
        // Covers both a layout that was refused and a record that was left out; callers must check
        // for null before using the widget.
        if (!node || node->getChildren().empty())
            return nullptr;
        // A widget of another class gives null here, so the caller's check fails instead of the
        // test reading the wrong type.
        return dynamic_cast<W*>(node->getChildren().at(0));
    }

    // The editor's XML object element through the reader's table writer.
    template <typename W>
    W* loadXml(const std::string& className, ::studio::NodeReaderProtocol* reader, const std::string& xml)
    {
        tinyxml2::XMLDocument document;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        const tinyxml2::XMLElement* element = document.RootElement();
        // The lambda runs before loadRecord returns, so the captured document and element are
        // still alive. The reader writes into the same builder that wraps the table, which is what
        // makes its offset valid.
        return loadRecord<W>(className, [&](Builder& b) { return reader->buildOptionsTable(element, &b); });
    }

    // A JSON layout whose root "Node" holds one widget record with these
    // options.
    template <typename W> W* loadJson(const std::string& className, const std::string& options)
    {
        // The class name is written twice, since a record whose options lack "classname" is left
        // out. With class Text and options "x":1 the record becomes
        // {"classname":"Text","options":{"classname":"Text","x":1}}; with empty options the comma
        // is dropped to keep the JSON valid.
        Node* node = CSLoader::getInstance()->loadNodeWithContent(
            R"({"nodeTree":{"classname":"Node","children":[{"classname":")" + className +
            R"(","options":{"classname":")" + className + "\"" + (options.empty() ? "" : ",") + options + "}}]}}");
        if (!node || node->getChildren().empty())
            return nullptr;
        return dynamic_cast<W*>(node->getChildren().at(0));
    }

    // Every element gets the name "w", a size of 200 x 50 and an opaque red colour, so each test
    // can see what its reader does with these common values. Both arguments are pasted in
    // unescaped and must already be valid XML.
    static std::string xmlOf(const std::string& attributes, const std::string& children = "")
    {
        return "<AbstractNodeData Name=\"w\" " + attributes + ">" + children +
               "<Size X=\"200\" Y=\"50\" /><CColor A=\"255\" R=\"255\" G=\"0\" B=\"0\" /></AbstractNodeData>";
    }
};

TEST_F(TextReadersTest, TextFromTheEditorsXml)
{
    // The XML is held as std::string because xmlOf returns a temporary; a plain pointer to it
    // would dangle once the array is built.
    struct Case {
        const char* what;
        std::string xml;
        std::function<void(ui::Text*)> check;
    } cases[] = {
        {"defaults", xmlOf(""),
         [](ui::Text* t) {
             // This default and the font size below come from the XML step: a hand-built table
             // without a text gives an empty string in the next test.
             EXPECT_EQ(t->getString(), "Text Label");
             EXPECT_FLOAT_EQ(t->getFontSize(), 20.0f);
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 0));
             EXPECT_EQ(t->getLabelEffectType(), LabelEffect::NORMAL);
             EXPECT_FALSE(t->isShadowEnabled());
             EXPECT_FALSE(t->isTouchScaleChangeEnabled());
             // Without IsCustomSize the size follows the text, and the 200 x 50 of the element is
             // not used.
             EXPECT_TRUE(t->isIgnoreContentAdaptWithSize());
             // The common colour went to the letters; the node stays white.
             EXPECT_EQ(t->getColor(), Color3B::WHITE);
             EXPECT_EQ(t->getTextColor(), Color4B(255, 0, 0, 255));
             EXPECT_EQ(t->getName(), "w");
         }},
        {"every attribute",
         xmlOf(R"(LabelText="Hi" FontSize="30" FontName="Sans" AreaWidth="0" AreaHeight="10"
                  HorizontalAlignmentType="HT_Right" VerticalAlignmentType="VT_Center" IsCustomSize="True"
                  TouchScaleChangeAble="True" OutlineEnabled="True" OutlineSize="3" ShadowEnabled="True"
                  ShadowOffsetX="4" ShadowBlurRadius="2")",
               R"(<OutlineColor R="0" G="0" B="255" /><ShadowColor A="128" G="255" />)"),
         [](ui::Text* t) {
             EXPECT_EQ(t->getString(), "Hi");
             EXPECT_FLOAT_EQ(t->getFontSize(), 30.0f);
             EXPECT_EQ(t->getFontName(), "Sans");
             // A width of 0 that is written out counts as given, so the area is 0 x 10.
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 10));
             EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
             EXPECT_EQ(t->getTextVerticalAlignment(), TextVAlignment::CENTER);
             EXPECT_TRUE(t->isTouchScaleChangeEnabled());
             EXPECT_TRUE(t->isShadowEnabled());
             // The element names only A and G; the missing R and B come out as 0.
             EXPECT_EQ(t->getShadowColor(), Color4B(0, 255, 0, 128));
             // Only ShadowOffsetX is given, so 4 is from the file and -2 is the default for the
             // other side.
             EXPECT_EQ(t->getShadowOffset(), Size(4, -2));
             EXPECT_FALSE(t->isIgnoreContentAdaptWithSize());
             // IsCustomSize="True" makes the common size win over the size of the text.
             EXPECT_EQ(t->getContentSize(), Size(200, 50));
         }},
        {"texts outside the known ones",
         xmlOf(R"(HorizontalAlignmentType="HT_Middle" IsCustomSize="true" FontSize="big")"),
         [](ui::Text* t) {
             // "HT_Middle" is not a known name, so the alignment stays at left.
             EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::LEFT);
             // Booleans must be spelled "True"; the lower-case "true" of this case reads as false.
             EXPECT_TRUE(t->isIgnoreContentAdaptWithSize());
             // A number that is present but cannot be parsed becomes 0; the default of 20 is only
             // for a missing attribute.
             EXPECT_FLOAT_EQ(t->getFontSize(), 0.0f);
         }},
        {"a localised key", xmlOf(R"(LabelText="greet" IsLocalized="True")"),
         [](ui::Text* t) { EXPECT_EQ(t->getString(), "Hello"); }},
        {"a font file that is not there", xmlOf(R"(FontName="Sans")", R"(<FontResource Path="nowhere.ttf" />)"),
         [](ui::Text* t) { EXPECT_EQ(t->getFontName(), "Sans"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The class name picks the reader used on loading, while the reader passed here writes the
        // table, so the two must belong together.
        auto* text = loadXml<ui::Text>("Text", ::studio::TextReader::getInstance(), c.xml);
        ASSERT_NE(text, nullptr);
        c.check(text);
    }
}

TEST_F(TextReadersTest, TextTablesWithoutWhatTheEditorAlwaysWrites)
{
    // An outline and a shadow switched on without their colours are not
    // drawn; no area and no strings leave the widget's own.
    auto* text = loadRecord<ui::Text>("Text", [](Builder& b) {
        // The generated builder writes only the fields added to it, which is how a table can leave
        // out its strings, colours and area.
        csb::CsbTextOptionsBuilder o(b);
        o.add_outlineEnabled(true);
        o.add_shadowEnabled(true);
        o.add_isCustomSize(true);
        return TableOffset(o.Finish().o);
    });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_FALSE(text->isShadowEnabled());
    // With no text in the table, the editor's "Text Label" does not appear.
    EXPECT_EQ(text->getString(), "");
    EXPECT_EQ(text->getTextAreaSize(), Size(0, 0));

    // Alignment codes outside 0..2 are refused.
    logCapture->clear();
    // The two codes lie on either side of the valid range, 7 above and -1 below; each leaves its
    // alignment at the first value. The log was cleared just before, so the line found below comes
    // from this load.
    text = loadRecord<ui::Text>("Text", [](Builder& b) {
        csb::CsbTextOptionsBuilder o(b);
        o.add_hAlignment(7);
        o.add_vAlignment(-1);
        return TableOffset(o.Finish().o);
    });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_TRUE(loggedLine("alignment 7"));
}

TEST_F(TextReadersTest, AtlasTextFromTheEditorsXml)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* shown;
        Size size; // (-1, -1): not checked
    } cases[] = {
        {"a char map that exists",
         xmlOf(R"(LabelText="0123" CharWidth="8" CharHeight="8" StartChar="0")",
               R"(<LabelAtlasFileImage_CNB Path="atlas.png" Type="Normal" />)"),
         "0123", Size(32, 8)},
        {"no text: the editor's default",
         xmlOf(R"(CharWidth="8" CharHeight="8" StartChar="0")", R"(<LabelAtlasFileImage_CNB Path="atlas.png" />)"),
         "0123456789", Size(-1, -1)},
        {"a char map that is not there",
         xmlOf(R"(LabelText="0123" CharWidth="8" CharHeight="8")", R"(<LabelAtlasFileImage_CNB Path="nowhere.png" />)"),
         "", Size(0, 0)},
        {"no cell size",
         xmlOf(R"(LabelText="0123" CharWidth="wide")", R"(<LabelAtlasFileImage_CNB Path="atlas.png" />)"), "",
         Size(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* atlas = loadXml<ui::TextAtlas>("TextAtlas", ::studio::TextAtlasReader::getInstance(), c.xml);
        ASSERT_NE(atlas, nullptr);
        // Without a usable char map the text is dropped as well: a missing image, or a CharWidth
        // of "wide" with no CharHeight, gives an empty string although LabelText was "0123".
        EXPECT_EQ(atlas->getString(), c.shown);
        // The common size (200 x 50) gives way to the rendered text.
        EXPECT_TRUE(atlas->isIgnoreContentAdaptWithSize());
        if (c.size.width >= 0) {
            // Four digits in cells of 8 x 8 give 32 x 8.
            EXPECT_EQ(atlas->getContentSize(), c.size);
        }
        EXPECT_EQ(atlas->getName(), "w");
    }

    // A char map given as a sprite frame is never used, even when the frame
    // exists.
    writePlist("sheet.plist",
               dict("frames", dict("atlas.png", real("x", 0) + real("y", 0) + real("width", 16) + real("height", 16) +
                                                    integer("originalWidth", 16) + integer("originalHeight", 16))) +
                   metadata(0));
    auto* framed = loadRecord<ui::TextAtlas>("TextAtlas", [](Builder& b) {
        // Strings and the resource table are created before the options table that refers to them.
        const auto path = b.CreateString("atlas.png");
        // The last argument, 1, marks the resource as a sprite frame, as "resourceType":1 does in
        // the JSON cases. The text, start character and cell size equal those of the first case
        // above, so only the kind of resource can explain the empty result.
        const auto resource = csb::CreateCsbResourceData(b, path, 0, 1);
        const auto text = b.CreateString("0123");
        const auto start = b.CreateString("0");
        return TableOffset(csb::CreateCsbTextAtlasOptions(b, 0, resource, text, start, 8, 8).o);
    });
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getString(), "");
}

TEST_F(TextReadersTest, BitmapFontTextFromTheEditorsXml)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* shown;
        bool hasFont;
    } cases[] = {
        {"a font that exists", xmlOf(R"(LabelText="AB")", R"(<LabelBMFontFile_CNB Path="ab.fnt" Type="Normal" />)"),
         "AB", true},
        {"no text: the editor's default", xmlOf("", R"(<LabelBMFontFile_CNB Path="ab.fnt" />)"), "Fnt Text Label",
         true},
        {"the last font element wins",
         xmlOf(R"(LabelText="BA")",
               R"(<LabelBMFontFile_CNB Path="nowhere.fnt" /><LabelBMFontFile_CNB Path="ab.fnt" />)"),
         "BA", true},
        {"a font that is not there", xmlOf(R"(LabelText="AB")", R"(<LabelBMFontFile_CNB Path="nowhere.fnt" />)"), "AB",
         false},
        {"a file that is no font", xmlOf(R"(LabelText="AB")", R"(<LabelBMFontFile_CNB Path="atlas.png" />)"), "AB",
         false},
        {"a localised key",
         xmlOf(R"(LabelText="greet" IsLocalized="True")", R"(<LabelBMFontFile_CNB Path="ab.fnt" />)"), "Hello", true},
        {"a key without entry", xmlOf(R"(LabelText="absent" IsLocalized="True")"), "absent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* label = loadXml<ui::TextBMFont>("TextBMFont", ::studio::TextBMFontReader::getInstance(), c.xml);
        ASSERT_NE(label, nullptr);
        // A missing font does not cost the text, unlike with the atlas widget: "AB" stays although
        // no font was set. A localised key without an entry is shown as the key itself.
        EXPECT_EQ(label->getString(), c.shown);
        // One comparison serves both outcomes, since the render file names ab.fnt exactly when
        // that font was taken.
        EXPECT_EQ(label->getRenderFile().file == "ab.fnt", c.hasFont);
        EXPECT_TRUE(label->isIgnoreContentAdaptWithSize()) << "the size follows the text";
        // Only "AB" is measured: two glyphs with an advance of 8 give a width of 16, and the line
        // height is 8. The std::string makes this a comparison of characters, not of pointers.
        if (c.hasFont && std::string(c.shown) == "AB") {
            EXPECT_EQ(label->getContentSize(), Size(16, 8));
        }
    }
}

TEST_F(TextReadersTest, TextFieldFromTheEditorsXml)
{
    struct Case {
        const char* what;
        std::string xml;
        std::function<void(ui::TextField*)> check;
    } cases[] = {
        {"defaults", xmlOf(R"(MaxLengthEnable="True" PasswordEnable="True")"),
         [](ui::TextField* f) {
             EXPECT_EQ(f->getPlaceHolder(), "Text Field");
             EXPECT_EQ(f->getString(), "");
             EXPECT_EQ(f->getFontSize(), 20);
             EXPECT_TRUE(f->isMaxLengthEnabled());
             // The switch is on but no MaxLengthText is given, so the default of 10 applies; the
             // password character below likewise falls back to "*".
             EXPECT_EQ(f->getMaxLength(), 10);
             EXPECT_TRUE(f->isPasswordEnabled());
             EXPECT_STREQ(f->getPasswordStyleText(), "*");
             // Not a custom size, yet the common size is kept.
             EXPECT_FALSE(f->isIgnoreContentAdaptWithSize());
             EXPECT_EQ(f->getContentSize(), Size(200, 50));
         }},
        {"every attribute",
         xmlOf(R"(PlaceHolderText="name?" LabelText="bob" FontSize="12" FontName="Sans" MaxLengthEnable="True"
                  MaxLengthText="5" PasswordEnable="True" PasswordStyleText="#" IsCustomSize="True")"),
         [](ui::TextField* f) {
             EXPECT_EQ(f->getPlaceHolder(), "name?");
             EXPECT_EQ(f->getString(), "bob");
             EXPECT_EQ(f->getFontSize(), 12);
             EXPECT_EQ(f->getFontName(), "Sans");
             EXPECT_EQ(f->getMaxLength(), 5);
             EXPECT_STREQ(f->getPasswordStyleText(), "#");
         }},
        {"limits off", xmlOf(R"(MaxLengthEnable="true" MaxLengthText="3" LabelText="long text")"),
         [](ui::TextField* f) {
             // The lower-case "true" leaves the limit off, so the nine characters of "long text"
             // are not cut to three.
             EXPECT_FALSE(f->isMaxLengthEnabled());
             EXPECT_EQ(f->getString(), "long text");
             EXPECT_FALSE(f->isPasswordEnabled());
         }},
        {"a localised text of two lines shows the first", xmlOf(R"(LabelText="two" IsLocalized="True")"),
         [](ui::TextField* f) { EXPECT_EQ(f->getString(), "first"); }},
        {"a localised text that starts with a line feed", xmlOf(R"(LabelText="lead" IsLocalized="True")"),
         [](ui::TextField* f) { EXPECT_EQ(f->getString(), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* field = loadXml<ui::TextField>("TextField", ::studio::TextFieldReader::getInstance(), c.xml);
        // Fatal, because the checks dereference the widget without looking.
        ASSERT_NE(field, nullptr);
        c.check(field);
    }
}

TEST_F(TextReadersTest, TextWidgetsFromJsonLayouts)
{
    struct Case {
        const char* what;
        const char* className;
        std::string options;
        std::function<void(Node*)> check;
    } cases[] = {
        {"text defaults", "Label", "",
         [](Node* n) {
             // The older class names Label, LabelAtlas and LabelBMFont give the same widgets as
             // Text, TextAtlas and TextBMFont. Cases that use an older name cast with a check,
             // because the resulting class is part of what they test.
             auto* t = dynamic_cast<ui::Text*>(n);
             // In a lambda a fatal assertion leaves only the lambda, which is enough to protect
             // the lines after it.
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->getString(), "Text Label");
             EXPECT_FLOAT_EQ(t->getFontSize(), 20.0f);
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 0));
         }},
        {"text area needs both sides", "Text", R"("text":"Hi","fontSize":14,"areaWidth":50,"hAlignment":2)",
         [](Node* n) {
             auto* t = static_cast<ui::Text*>(n);
             EXPECT_EQ(t->getString(), "Hi");
             EXPECT_FLOAT_EQ(t->getFontSize(), 14.0f);
             // Only "areaWidth":50 is given; without "areaHeight" it is ignored and the area stays
             // 0 x 0.
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 0));
             EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
         }},
        {"text area with both sides", "Text", R"("areaWidth":0,"areaHeight":8,"vAlignment":2)",
         [](Node* n) {
             auto* t = static_cast<ui::Text*>(n);
             // Both keys are present, so the area is applied even though one of them is 0.
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 8));
             EXPECT_EQ(t->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
         }},
        {"atlas defaults", "LabelAtlas", R"("charMapFileData":{"path":"atlas.png"},"startCharMap":"1")",
         [](Node* n) {
             auto* a = dynamic_cast<ui::TextAtlas*>(n);
             ASSERT_NE(a, nullptr);
             // The options name no text, so the default is shown. Unlike the XML case without a
             // cell size, leaving out "itemWidth" and "itemHeight" does not blank the text here.
             EXPECT_EQ(a->getString(), "12345678");
         }},
        {"atlas from a sprite frame", "TextAtlas",
         R"("charMapFileData":{"path":"atlas.png","resourceType":1},"stringValue":"11","itemWidth":8,"itemHeight":8)",
         [](Node* n) { EXPECT_EQ(static_cast<ui::TextAtlas*>(n)->getString(), ""); }},
        {"bitmap font", "LabelBMFont", R"("fileNameData":{"path":"ab.fnt"},"text":"BA")",
         [](Node* n) {
             auto* l = dynamic_cast<ui::TextBMFont*>(n);
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->getString(), "BA");
             EXPECT_EQ(l->getRenderFile().file, "ab.fnt");
         }},
        {"bitmap font from a sprite frame", "TextBMFont", R"("fileNameData":{"path":"ab.fnt","resourceType":1})",
         [](Node* n) {
             auto* l = static_cast<ui::TextBMFont*>(n);
             // The default differs from the XML route, which gives "Fnt Text Label". The sprite
             // frame is not taken as a font, so the render file stays empty.
             EXPECT_EQ(l->getString(), "Text Label");
             EXPECT_EQ(l->getRenderFile().file, "");
         }},
        {"field defaults", "TextField", R"("maxLengthEnable":true,"passwordEnable":true,"maxLength":"7")",
         [](Node* n) {
             auto* f = dynamic_cast<ui::TextField*>(n);
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(f->getString(), "Text Tield");
             EXPECT_EQ(f->getFontSize(), 20);
             // "maxLength" is the string "7" here, not a number, so it is passed over for the
             // default of 10.
             EXPECT_EQ(f->getMaxLength(), 10);
             EXPECT_STREQ(f->getPasswordStyleText(), "*");
         }},
        {"field keys", "TextField",
         R"("placeHolder":"who?","text":"ann","maxLength":3,"touchSizeWidth":40,"touchSizeHeight":20)",
         [](Node* n) {
             auto* f = static_cast<ui::TextField*>(n);
             EXPECT_EQ(f->getPlaceHolder(), "who?");
             EXPECT_EQ(f->getString(), "ann");
             // "maxLength":3 alone does not switch the limit on; that takes "maxLengthEnable".
             EXPECT_FALSE(f->isMaxLengthEnabled());
             EXPECT_EQ(f->getTouchSize(), Size(40, 20));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded as a plain Node so that a widget of the wrong class still reaches the check,
        // where the cast reports it.
        Node* widget = loadJson<Node>(c.className, c.options);
        ASSERT_NE(widget, nullptr);
        c.check(widget);
    }

    // A text field without "placeHolder" keeps its own; one touch side
    // alone keeps the touch size.
    ui::TextField* plain = ui::TextField::create();
    // A new field serves as the reference, so the comparison holds whatever defaults the widget
    // itself starts with.
    ASSERT_NE(plain, nullptr);
    auto* field = loadJson<ui::TextField>("TextField", R"("touchSizeWidth":40)");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), plain->getPlaceHolder());
    EXPECT_EQ(field->getTouchSize(), plain->getTouchSize());
}

TEST_F(TextReadersTest, LayoutTextsWithoutAFontNameTakeTheConfiguredDefault)
{
    // Must be set before the layouts load, since the default is taken while the reader fills in
    // the widget.
    Director::getInstance()->setGlobalConfig("DEFAULT_FONT_NAME", Value("Configured Sans"));
    auto* json = loadJson<ui::Text>("Text", R"("text":"Hi")");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->getFontName(), "Configured Sans");
    // Checks that the name also reached the label that draws the text, not just the value kept by
    // the widget.
    EXPECT_EQ(json->getLabelRenderer()->getSystemFontName(), "Configured Sans");
    // An options table with no fields at all, so the font name is missing in the binary form too.
    auto* binary = loadRecord<ui::Text>("Text", [](Builder& b) {
        csb::CsbTextOptionsBuilder o(b);
        return TableOffset(o.Finish().o);
    });
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->getFontName(), "Configured Sans");
}

TEST_F(TextReadersTest, JsonWidgetRecordsAndTheirParents)
{
    // A widget child of a widget that is not a layout is placed from its
    // parent's anchor point, unless the file comes from a "3.x" editor.
    const std::string child = R"({"classname":"Text","options":{"classname":"Text","text":"x","x":1,"y":2,
        "actionTag":12,"skewX":5,"rotationSkewY":7}})";
    // Filled in the order of the loop: index 0 is the "3.x" layout and index 1 the older version.
    Vec2 positions[2];
    Vec2 shift;
    int i = 0;
    for (const char* version : {"3.x", "2.1.0.0"}) {
        SCOPED_TRACE(version);
        Node* node = CSLoader::getInstance()->loadNodeWithContent(
            std::string(R"({"e2dVersion":")") + version +
            R"(","nodeTree":{"classname":"Text","options":{"classname":"Text","text":"a wide parent"},"children":[)" +
            child + "]}}");
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getChildrenCount(), 1u);
        Node* text = node->getChildren().at(0);
        positions[i++] = text->getPosition();
        const Size parent = node->getContentSize();
        // The parent is sized by its text. Were it empty, the shift would be zero and both
        // versions would place the child at the same point, which would prove nothing.
        ASSERT_GT(parent.width, 0.0f);
        // The anchor point is a fraction of the size: a parent of 100 x 20 with its anchor at
        // (0.5, 0.5) would give a shift of (50, 10). Both layouts have the same parent, so the
        // value from the last round serves for both.
        shift = Vec2(parent.width * node->getAnchorPoint().x, parent.height * node->getAnchorPoint().y);
        EXPECT_FLOAT_EQ(text->getSkewX(), 5.0f);
        EXPECT_FLOAT_EQ(text->getRotationSkewY(), 7.0f);
        // The action tag is not kept on the node itself but in a data object attached to it, where
        // it is looked up here.
        auto* data = dynamic_cast<::studio::timeline::ActionTimelineData*>(text->getUserObject());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getActionTag(), 12);
    }
    EXPECT_GT(shift.x, 0.0f);
    // The older file's child lies further along by exactly the shift: if "3.x" put it at (1, 2)
    // and the shift were (50, 10), the older version would put it at (51, 12).
    EXPECT_EQ(positions[1] - positions[0], shift);

    // Widget classes without a widget in this library, and widget records
    // without a class, are left out with a log line.
    logCapture->clear();
    // Three children, each failing or passing for its own reason: a class with no widget, options
    // without a class name, and a complete record. Only the last becomes a node, so one bad record
    // does not cost its siblings.
    Node* node = CSLoader::getInstance()->loadNodeWithContent(
        R"({"nodeTree":{"classname":"Node","children":[{"classname":"Widget","options":{"classname":"Widget"}},
            {"classname":"Text","options":{}},{"classname":"Text","options":{"classname":"Text"}}]}})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_TRUE(loggedLine("no widget of class 'Widget'"));
    EXPECT_TRUE(loggedLine("without \"classname\""));
}

TEST_F(TextReadersTest, DocumentOptionsKeepWhatTheyDoNotName)
{
    // Members are given as name, type code and value text; the values are strings even for numbers
    // and booleans.
    struct Case {
        const char* what;
        std::vector<test::studio::BinDocMember> members;
        std::function<void(ui::Widget*)> check;
    };
    // These casts are unchecked and rely on the loop below creating the widget class that matches
    // the reader.
    auto text = [](ui::Widget* w) { return static_cast<ui::Text*>(w); };
    auto field = [](ui::Widget* w) { return static_cast<ui::TextField*>(w); };
    const std::vector<std::pair<::studio::WidgetReaderProtocol*, Case>> cases = {
        {::studio::TextReader::getInstance(),
         {"text area width alone",
          {{"areaWidth", 5, "30"}, {"text", 5, "doc"}, {"fontSize", 5, "18"}, {"touchScaleEnable", 5, "1"}},
          [text](ui::Widget* w) {
              // The widget starts with an area of 6 x 12. Here one side alone is enough, unlike in
              // the JSON layouts: the width becomes 30 and the height of 12 stays.
              EXPECT_EQ(text(w)->getTextAreaSize(), Size(30, 12));
              EXPECT_EQ(text(w)->getString(), "doc");
              EXPECT_FLOAT_EQ(text(w)->getFontSize(), 18.0f);
              EXPECT_TRUE(text(w)->isTouchScaleChangeEnabled());
          }}},
        {::studio::TextReader::getInstance(),
         {"text area height alone, a boolean that is not 1",
          {{"areaHeight", 5, "40"}, {"touchScaleEnable", 5, "true"}, {"hAlignment", 5, "9"}},
          [text](ui::Widget* w) {
              // The mirror case: the height becomes 40 and the width of 6 stays.
              EXPECT_EQ(text(w)->getTextAreaSize(), Size(6, 40));
              // In documents only "1" means true, so the text "true" leaves the switch off.
              EXPECT_FALSE(text(w)->isTouchScaleChangeEnabled());
              // Code 9 is outside 0..2, so the alignment is unchanged.
              EXPECT_EQ(text(w)->getTextHorizontalAlignment(), TextHAlignment::LEFT);
          }}},
        {::studio::TextFieldReader::getInstance(),
         {"field touch width alone, maximum length without the switch",
          {{"touchSizeWidth", 5, "44"},
           {"maxLength", 5, "4"},
           {"passwordEnable", 5, "1"},
           {"passwordStyleText", 5, "?"}},
          [field](ui::Widget* w) {
              // The touch size follows the same rule as the area: 44 from the document, 12 from
              // the widget.
              EXPECT_EQ(field(w)->getTouchSize(), Size(44, 12));
              // The length is stored even though the document has no switch for the limit.
              EXPECT_EQ(field(w)->getMaxLength(), 4);
              EXPECT_TRUE(field(w)->isPasswordEnabled());
              EXPECT_STREQ(field(w)->getPasswordStyleText(), "?");
          }}},
    };
    for (const auto& [reader, c] : cases) {
        SCOPED_TRACE(c.what);
        ui::Widget* widget = nullptr;
        // Readers are singletons, so comparing pointers is enough to tell which widget the case
        // needs.
        if (reader == ::studio::TextFieldReader::getInstance()) {
            auto* f = ui::TextField::create();
            // Both sides are non-zero and differ from the values in the documents, so a side that
            // was kept can be told from one that was set or reset. The text area below uses the
            // same pair.
            f->setTouchSize(Size(6, 12));
            widget = f;
        } else {
            auto* t = ui::Text::create();
            t->setTextAreaSize(Size(6, 12));
            widget = t;
        }
        ASSERT_NE(widget, nullptr);
        // Declared before the loader and so destroyed after it, which keeps the bytes in place for
        // as long as the loader may read from them.
        const std::string bytes = test::studio::buildBinDoc("options", c.members, false);
        ::studio::BinDocLoader loader;
        ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        // Called directly on the prepared widget, because a widget made by the layout loader would
        // start from its own defaults and could not show that earlier values survive.
        reader->applyDocumentProperties(widget, &loader, loader.getRootNode());
        c.check(widget);
    }
}

} // namespace
} // namespace e2d
