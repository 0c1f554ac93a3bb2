// Rich text: the element lists markup makes, refused and malformed markup,
// the wrapped and size-adapting line tables, alignment, settings and colour
// strings, and two coloured runs read back in pixels.

#include "fuzz/ui/RichTextMarkupFuzz.h"
#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "ui/richtext/RichElementCustomNode.h"
#include "ui/richtext/RichElementImage.h"
#include "ui/richtext/RichElementNewLine.h"
#include "ui/richtext/RichElementText.h"
#include "ui/richtext/RichText.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/Text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace e2d {
namespace {

using ui::RichElement;
using ui::RichElementImage;
using ui::RichElementText;
using ui::RichText;

// Feeds markup and hand-built elements to RichText and checks the element list, the placed child
// widgets and the drawn pixels. The first two are turned into short strings, by describeElements
// for elements and by pieces and lines for children, so that one comparison covers a whole result.
// The wrapped helper lays a text out directly with formatText, so its callers can read the
// children without running a frame. Expected text widths and heights are measured with ui::Text in
// this same font instead of being written as pixels. The fixture needs the font file to exist and
// takes down widgets, font atlases and FreeType after each test.
const char* const kRichTextMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string richHex(const Color3B& c)
{
    return RichText::stringWithColor3B(c);
}

// One element as a short line: "text:<text>|<face>|<size>|<colour>|<flags>|<url>",
// "img:<path>|<w>x<h>|<colour>|<url>|<kind>|<tag>|<script>", "br:<colour>".
std::string describeElement(RichElement* element)
{
    char size[32];
    switch (element->getType()) {
    case RichElement::Type::TEXT: {
        auto* t = static_cast<RichElementText*>(element);
        // %g writes 12 as "12" and the float nearest 7.68 as "7.68", which is the form the
        // expected strings use; std::to_string would give six decimals.
        std::snprintf(size, sizeof(size), "%g", static_cast<double>(t->getFontSize()));
        return "text:" + t->getText() + "|" + t->getFontName() + "|" + size + "|" + richHex(t->getColor()) + "|" +
               std::to_string(t->getFlags()) + "|" + t->getUrl();
    }
    case RichElement::Type::IMAGE: {
        auto* i = static_cast<RichElementImage*>(element);
        // A side that the markup does not give is stored as -1 and printed as such, so w="10"
        // alone reads "10x-1".
        return "img:" + i->getFilePath() + "|" + std::to_string(i->getWidth()) + "x" + std::to_string(i->getHeight()) +
               "|" + richHex(i->getColor()) + "|" + i->getUrl() + "|" + std::to_string(i->getTextureType()) + "|" +
               std::to_string(i->getTag()) + "|" + i->getLuaParam();
    }
    case RichElement::Type::NEWLINE:
        return "br:" + richHex(element->getColor());
    case RichElement::Type::CUSTOM:
        return "custom";
    }
    // The switch has no default, so a type value outside its cases ends up here and shows as a
    // mismatch in the compared string.
    return "?";
}

// Keeps the element order, so comparing the vectors checks order and number as well as content.
std::vector<std::string> describeElements(RichText* rich)
{
    std::vector<std::string> out;
    for (RichElement* element : rich->getElements())
        out.push_back(describeElement(element));
    return out;
}

// Adds a running scene, a real font and the layout helpers to the UI fixture. Each helper returns
// plain values or strings, so the tests can state a whole layout as one expected line.
class RichTextTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before any more setup is done.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct stat st;
        // The font is looked for before the scene is started, since the layout tests measure and
        // place text with this file.
        if (::stat(kRichTextMono, &st) != 0)
            E2D_MISSING_DEPENDENCY("no system TrueType font");
        runScene();
    }

    void TearDown() override
    {
        // MarkupBecomesElements sets this default to "Mono". An empty Value takes it out again, so
        // that a test using the same Director later gets the built-in face. GoogleTest calls
        // TearDown even when SetUp stopped early, which is why the director and the scene are
        // checked first.
        if (Director::hasInstance())
            Director::getInstance()->setGlobalConfig("DEFAULT_FONT_NAME", Value());
        if (scene)
            scene->removeAllChildren();
        // The order goes from users to what they use: the widgets leave the scene, the pool drops
        // the objects it still holds, and then the font atlases are purged. FreeType is shut down
        // last, so that fonts are let go before the library they were opened with.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        UIFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // Defaults that make markup without a font tag use the real font file. Without them the face
    // is "Verdana" at 12, as the element tables show, and the widths would not match widthOf.
    static ValueMap monoDefaults(float size = 20)
    {
        ValueMap defaults;
        defaults[RichText::KEY_FONT_FACE] = Value(kRichTextMono);
        defaults[RichText::KEY_FONT_SIZE] = Value(size);
        return defaults;
    }

    // Width of the text as one piece of the layout sees it.
    static float widthOf(const std::string& text, float size = 20)
    {
        // Measures with the widget class that pieces finds among the laid-out children, so the
        // result can be used directly as a wrap width. A failed creation gives -1, which no real
        // text width equals.
        ui::Text* piece = ui::Text::create(text, kRichTextMono, size);
        return piece ? piece->getContentSize().width : -1.0f;
    }

    // A rich text of the given width that wraps (ignore size off).
    static RichText* wrapped(const std::string& xml, float width, RichText::WrapMode mode,
                             RichText::HorizontalAlignment alignment = RichText::HorizontalAlignment::LEFT)
    {
        // The ASSERT macros need a function returning void, so a failed parse is recorded with
        // EXPECT and passed on as null. Callers assert on the result before they read it.
        RichText* rich = RichText::createWithXML(xml, monoDefaults());
        EXPECT_NE(rich, nullptr);
        if (!rich)
            return nullptr;
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(width, 100));
        rich->setWrapMode(mode);
        rich->setHorizontalAlignment(alignment);
        // Run after every setting is in place, because this is the step that creates and positions
        // the children from them.
        rich->formatText();
        return rich;
    }

    // One laid-out child: its position in the rich text, with y upwards, and a printable form of
    // its content.
    struct Piece {
        float x, y;
        std::string what;
    };

    // The laid-out children, top line first, left to right.
    static std::vector<Piece> pieces(RichText* rich)
    {
        std::vector<Piece> out;
        for (Node* child : rich->getChildren()) {
            // Stays as "[node]" for a child that is neither text nor image, which is how a custom
            // element's node shows up.
            std::string what = "[node]";
            if (auto* text = dynamic_cast<ui::Text*>(child))
                what = "'" + text->getString() + "'";
            else if (dynamic_cast<ui::ImageView*>(child))
                what = "[img " + std::to_string(static_cast<int>(child->getContentSize().width)) + "x" +
                       std::to_string(static_cast<int>(child->getContentSize().height)) + "]";
            out.push_back({child->getPositionX(), child->getPositionY(), what});
        }
        // A larger y is a higher line, so y sorts downwards and x upwards. The sort is stable
        // because pieces can share both values: the empty piece after an overlong word sits at the
        // same place as the word, and child order then keeps 'abcdefghij' before ''.
        std::stable_sort(out.begin(), out.end(),
                         [](const Piece& a, const Piece& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
        return out;
    }

    // "'abc' 'd' / 'ef'": pieces of a line joined by spaces, lines by " / ".
    // A line of height 0 shares its y with the line above; its piece starts
    // again at the left.
    static std::string lines(RichText* rich)
    {
        std::string out;
        bool first = true;
        float lineY = 0, lastX = 0;
        for (const Piece& p : pieces(rich)) {
            // A piece continues the line when its y is equal and its x is further right. For
            // "abcdefghij" in a narrow width, the word and the empty piece are both at x 0 with
            // the same y; 0 > 0 is false, so the result is "'abcdefghij' / ''". The y values are
            // compared exactly, so pieces of one line must be placed at the very same height.
            if (!first)
                out += p.y == lineY && p.x > lastX ? " " : " / ";
            out += p.what;
            lineY = p.y;
            lastX = p.x;
            first = false;
        }
        return out;
    }

    // Non-black pixels of the frame inside the rectangle, y up.
    int inkIn(int x0, int y0, int x1, int y1, bool (*match)(std::uint32_t))
    {
        // The match function decides which colours count. The ranges leave out x1 and y1, so two
        // rectangles that share an edge count no pixel twice.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += match(colourAt(x, y)) ? 1 : 0;
        return n;
    }
};

// Each row gives markup and the full list of elements it must produce with no defaults passed in.
// Nested size tags multiply: 12 * 0.8 * 0.8 = 7.68 for small in small, and 12 * 1.25 = 15 for big.
// Flags are a bit mask, in which bold alone is 2 and a link is 16. An element takes the values in
// force at its place, so text after a closing tag goes back to the enclosing ones.
TEST_F(RichTextTest, MarkupBecomesElements)
{
    // Written to the resource folders, so the rows with "icon.png" name a file that can be found
    // there. The rows with an absolute path and with "../" expect no element.
    writeImage("icon.png", fixtures::pattern(8, 8, 4));
    struct Case {
        const char* name;
        const char* xml;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {"plain text takes the defaults", "plain", {"text:plain|Verdana|12|#ffffff|0|"}},
        {"small in small", "<small><small>x</small></small>", {"text:x|Verdana|7.68|#ffffff|0|"}},
        {"big", "<big>x</big>", {"text:x|Verdana|15|#ffffff|0|"}},
        {"italic in bold is one run",
         "<b><i>x</i></b>",
         {"text:x|Verdana|12|#ffffff|" + std::to_string(RichElementText::ITALICS | RichElementText::BOLD) + "|"}},
        {"strike-through in underline",
         "<u><del>x</del></u>",
         {"text:x|Verdana|12|#ffffff|" + std::to_string(RichElementText::UNDERLINE | RichElementText::STRIKETHROUGH) +
          "|"}},
        {"runs split at tags",
         "a<b>b</b>c",
         {"text:a|Verdana|12|#ffffff|0|", "text:b|Verdana|12|#ffffff|2|", "text:c|Verdana|12|#ffffff|0|"}},
        {"font tag", "<font face=\"Serif\" size=\"30\" color=\"#f80\">x</font>", {"text:x|Serif|30|#ff8800|0|"}},
        {"a font tag without face keeps the enclosing face",
         "<font size=\"20\">x</font>",
         {"text:x|Verdana|20|#ffffff|0|"}},
        {"a link keeps the enclosing colour",
         "<font color=\"#ff0000\"><a href=\"go:1\">x</a></font>",
         {"text:x|Verdana|12|#ff0000|16|go:1"}},
        {"a link with its own colour",
         "<a href=\"go:2\" color=\"#00ff00\">x</a>",
         {"text:x|Verdana|12|#00ff00|16|go:2"}},
        {"an a tag without attributes pops its own record",
         "<font color=\"#0000ff\"><a>x</a>y</font>",
         {"text:x|Verdana|12|#0000ff|0|", "text:y|Verdana|12|#0000ff|0|"}},
        {"image in a link",
         "<font color=\"#f80\"><a href=\"go:3\"><img src=\"icon.png\" w=\"10\"/></a></font>",
         {"img:icon.png|10x-1|#ff8800|go:3|0|0|"}},
        {"image attributes",
         "<img src=\"icon.png\" w=\"5\" h=\"6\" type=\"1\" tag=\"7\" lua=\"open\"/>",
         {"img:icon.png|5x6|#ffffff||1|7|open"}},
        {"br takes the current colour",
         "<font color=\"#00f\">a<br/>b</font>",
         {"text:a|Verdana|12|#0000ff|0|", "br:#0000ff", "text:b|Verdana|12|#0000ff|0|"}},
        {"unknown tags are ignored, their text shows",
         "<blink a=\"1\">x<q/></blink>",
         {"text:x|Verdana|12|#ffffff|0|"}},
        {"an image outside the resource folders is dropped", "<img src=\"/etc/passwd\"/><img src=\"../x.png\"/>", {}},
        {"numbers that do not parse read 0", "<font size=\"big\">x</font>", {"text:x|Verdana|0|#ffffff|0|"}},
        {"huge sizes are held to the largest font", "<font size=\"1e30\">x</font>", {"text:x|Verdana|256|#ffffff|0|"}},
        {"colours of other lengths are white, bad digits 0",
         "<font color=\"red\">x</font><font color=\"#zz0000\">y</font>",
         {"text:x|Verdana|12|#ffffff|0|", "text:y|Verdana|12|#000000|0|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* rich = RichText::createWithXML(c.xml);
        // A null result ends the whole test, since the next line would read through the pointer; a
        // wrong list is recorded and the loop goes on.
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(describeElements(rich), c.elements);
    }

    // A font tag without face takes the configured default face.
    director->setGlobalConfig("DEFAULT_FONT_NAME", Value("Mono"));
    // The table has finished by now, so its "Verdana" rows are not affected by the changed
    // default. The same markup gave "Verdana" there and must give "Mono" here.
    RichText* configured = RichText::createWithXML("<font size=\"20\">x</font>");
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(describeElements(configured), std::vector<std::string>{"text:x|Mono|20|#ffffff|0|"});
}

// Every row compares the flags and the values of all three effects, so a tag that changed another
// effect's fields would show up. An outline size of -1 means that none was given, and 9999 is held
// to 32. Without a shadow tag the offset is (2,-2); a tag that gives just the width yields (0,0),
// because the offset is taken when both sides are present.
TEST_F(RichTextTest, EffectTagsCarryTheirParameters)
{
    // Joins the values into one string, so a failed comparison prints colour and size together.
    auto outline = [](RichElementText* t) {
        return richHex(t->getOutlineColor()) + " " + std::to_string(t->getOutlineSize());
    };
    auto shadow = [](RichElementText* t) {
        char offset[48];
        std::snprintf(offset, sizeof(offset), "(%g,%g)", static_cast<double>(t->getShadowOffset().width),
                      static_cast<double>(t->getShadowOffset().height));
        return richHex(t->getShadowColor()) + " " + offset + " " + std::to_string(t->getShadowBlurRadius());
    };
    struct Row {
        const char* xml;
        std::uint32_t flags;
        std::string outline, shadow, glow;
    };
    const Row rows[] = {
        {"<outline>x</outline>", RichElementText::OUTLINE, "#000000 -1", "#000000 (2,-2) 0", "#ffffff"},
        {"<outline color=\"#123456\" size=\"3\">x</outline>", RichElementText::OUTLINE, "#123456 3", "#000000 (2,-2) 0",
         "#ffffff"},
        {"<outline size=\"9999\">x</outline>", RichElementText::OUTLINE, "#000000 32", "#000000 (2,-2) 0", "#ffffff"},
        {"<shadow offsetWidth=\"3\">x</shadow>", RichElementText::SHADOW, "#ffffff -1", "#000000 (0,0) 0", "#ffffff"},
        {"<shadow color=\"#ff0000\" offsetWidth=\"3\" offsetHeight=\"-4\" blurRadius=\"2\">x</shadow>",
         RichElementText::SHADOW, "#ffffff -1", "#ff0000 (3,-4) 2", "#ffffff"},
        {"<glow color=\"#00ff00\"><outline size=\"1\">x</outline></glow>",
         RichElementText::GLOW | RichElementText::OUTLINE, "#000000 1", "#000000 (2,-2) 0", "#00ff00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.xml);
        RichText* rich = RichText::createWithXML(r.xml);
        ASSERT_NE(rich, nullptr);
        // One run must come out however the tags are nested; this also makes at(0) valid on the
        // next line.
        ASSERT_EQ(rich->getElements().size(), 1u);
        // The cast is unchecked and relies on each row holding nothing but text inside its effect
        // tags.
        auto* t = static_cast<RichElementText*>(rich->getElements().at(0));
        EXPECT_EQ(t->getFlags(), r.flags);
        EXPECT_EQ(outline(t), r.outline);
        EXPECT_EQ(shadow(t), r.shadow);
        EXPECT_EQ(richHex(t->getGlowColor()), r.glow);
    }

    // The link settings of the rich text style every link.
    RichText* rich = RichText::create();
    // Set before the markup is read, because the styles end up on the link element itself. The "y"
    // after the link shows that they stop at its closing tag: its flags are 0.
    rich->setAnchorTextBold(true);
    rich->setAnchorTextUnderline(true);
    rich->setAnchorTextOutline(true, Color3B(1, 2, 3), 2);
    ASSERT_TRUE(rich->initWithXML("<a href=\"u\">x</a>y"));
    auto* link = static_cast<RichElementText*>(rich->getElements().at(0));
    EXPECT_EQ(link->getFlags(),
              RichElementText::BOLD | RichElementText::UNDERLINE | RichElementText::URL | RichElementText::OUTLINE);
    EXPECT_EQ(outline(link), "#010203 2");
    EXPECT_EQ(static_cast<RichElementText*>(rich->getElements().at(1))->getFlags(), 0u);
}

// Each refused input goes through both ways in. createWithXML must return null, while initWithXML
// on an existing object returns false and leaves that object to its owner, who may still lay it
// out.
TEST_F(RichTextTest, MalformedAndOversizedMarkupIsRefused)
{
    // Well-formed markup, 80 tags deep, so its nesting alone can be the reason for the refusal.
    std::string deep;
    for (int i = 0; i < 80; ++i)
        deep += "<b>";
    deep += "x";
    for (int i = 0; i < 80; ++i)
        deep += "</b>";
    std::string manyBreaks;
    // The <= makes one element more than the limit allows.
    for (std::size_t i = 0; i <= RichText::kMaxElements; ++i)
        manyBreaks += "<br/>";
    // Plain letters without any tag, one byte over the limit, so length is the sole ground for
    // refusal.
    const std::string tooLong(RichText::kMaxMarkupBytes + 1, 'a');
    // The last entry passes its length because a string built from the bare literal would end at
    // the zero byte and become "a", which is valid markup.
    const std::string refused[] = {
        "<b>unclosed",  "</b>",
        "<b>x</i>",     "a < b",
        "<img src='x'", "<font size=\"12>x</font>",
        deep,           manyBreaks,
        tooLong,        std::string("a\0b", 3),
    };
    for (const std::string& xml : refused) {
        // Cut to 40 characters, as some of the inputs are as long as the size limits.
        SCOPED_TRACE(xml.substr(0, 40));
        EXPECT_EQ(RichText::createWithXML(xml), nullptr);
        RichText* rich = RichText::create();
        // Gives the object an element of its own, so the layout below has something to place
        // whatever the failed read added.
        rich->pushBackElement(RichElementText::create(0, Color3B(), 255, "kept", kRichTextMono, 20));
        EXPECT_FALSE(rich->initWithXML(xml));
        // Whatever was read stays usable: the layout neither crashes nor loops.
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(50, 50));
        rich->formatText();
    }

    // Accepted edge cases: empty markup, entities, a lone image without src.
    RichText* empty = RichText::createWithXML("");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getElements().empty());
    // Known entities are decoded after the tags are told apart, so &lt;b&gt; becomes visible text
    // and not a bold tag. The unknown &bogus; stays as it was written.
    RichText* entities = RichText::createWithXML("a &lt;b&gt; &amp; &bogus;");
    ASSERT_NE(entities, nullptr);
    EXPECT_EQ(describeElements(entities), std::vector<std::string>{"text:a <b> & &bogus;|Verdana|12|#ffffff|0|"});
    // Markup may close the wrapper and open a second top-level element.
    EXPECT_NE(RichText::createWithXML("x</font><font>y"), nullptr);
    EXPECT_NE(RichText::createWithXML("<img/>"), nullptr);
}

// Widths are measured from pieces of the text itself, so each row states where the line runs full:
// widthOf("hello wo") leaves room for "hello" but not for "world". Rows that add 1 leave slack for
// rounding. A comma begins the next line, while the space at a break is dropped. When even the
// first word or character is wider than the line it is placed anyway, since otherwise no line
// would ever take it; those rows end with an empty piece.
TEST_F(RichTextTest, WrappedLinesFollowTheCuttingRules)
{
    using Mode = RichText::WrapMode;
    struct Case {
        const char* name;
        std::string xml;
        float width;
        Mode mode;
        std::string lines;
    };
    // The font is monospaced, so 4 * w is the width of any four characters.
    const float w = widthOf("m"); // one mono cell
    // Texts longer than the first measuring prefix.
    std::string words, wordLines, xs, xLines;
    // 30 words in lines of two give the 15 lines built next; 100 letters in lines of eight give 12
    // full lines and a rest of 4, as 12 * 8 + 4 = 100.
    for (int i = 0; i < 30; ++i)
        words += i ? " word" : "word";
    for (int i = 0; i < 15; ++i)
        wordLines += i ? " / 'word word'" : "'word word'";
    xs.assign(100, 'x');
    for (int i = 0; i < 12; ++i)
        xLines += "'xxxxxxxx' / ";
    xLines += "'xxxx'";
    const Case cases[] = {
        {"a run that fits exactly stays", "hello world", widthOf("hello world"), Mode::BY_WORD, "'hello world'"},
        {"by word the space between the lines is dropped", "hello world", widthOf("hello wo"), Mode::BY_WORD,
         "'hello' / 'world'"},
        {"a comma break starts the next line", "abc,def", widthOf("abc,d"), Mode::BY_WORD, "'abc' / ',def'"},
        {"a word longer than an empty line stays whole", "abcdefghij", 4 * w + 1, Mode::BY_WORD, "'abcdefghij' / ''"},
        {"a long run is cut repeatedly by character", "abcdefghij", widthOf("abcd"), Mode::BY_CHARACTER,
         "'abcd' / 'efgh' / 'ij'"},
        {"every line keeps at least one character", "abc", 1, Mode::BY_CHARACTER, "'a' / 'b' / 'c' / ''"},
        {"runs share a line until one overflows", "ab<b>cd</b>ef", widthOf("abcd") + 1, Mode::BY_CHARACTER,
         "'ab' 'cd' / 'ef'"},
        {"line breaks", "a<br/>b", 100, Mode::BY_WORD, "'a' / 'b'"},
        {"a long run by word", words, widthOf("word word") + 1, Mode::BY_WORD, wordLines},
        {"a long run by character", xs, widthOf("xxxxxxxx") + 1, Mode::BY_CHARACTER, xLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height of 100 that wrapped sets is part of the size check below: lines running past
        // the bottom must not make the widget grow.
        RichText* rich = wrapped(c.xml, c.width, c.mode);
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(lines(rich), c.lines);
        EXPECT_EQ(rich->getContentSize(), Size(c.width, 100)) << "a wrapped rich text keeps its own size";
    }
}

// Checks the vertical sums and the horizontal shift. Each line lowers the position by its height
// and the vertical space, and a piece is placed at the lower end of its line.
TEST_F(RichTextTest, LineHeightsVerticalSpaceAndAlignment)
{
    // Two line breaks in a row leave an empty line that still takes the
    // vertical space.
    RichText* rich = RichText::createWithXML("a<br/><br/>b", monoDefaults());
    ASSERT_NE(rich, nullptr);
    rich->setVerticalSpace(5);
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(100, 100));
    rich->formatText();
    const std::vector<Piece> placed = pieces(rich);
    // The empty middle line adds no child, so the two letters are all there is.
    ASSERT_EQ(placed.size(), 2u);
    // The width is tested first because widthOf reports a failed creation as -1, and the height is
    // then read from a new piece.
    const float h = widthOf("a") > 0 ? ui::Text::create("a", kRichTextMono, 20)->getContentSize().height : 0;
    // Worked with h = 24: the first line is at 100 - 24 - 5 = 71, the empty line brings it to 66,
    // and the last one is at 66 - 24 - 5 = 37. The real height is 2 * 24 + 15 = 63, which is 100 -
    // 37.
    EXPECT_FLOAT_EQ(placed[0].y, 100 - h - 5);
    EXPECT_FLOAT_EQ(placed[1].y, 100 - h - 5 - 5 - h - 5) << "the empty middle line takes only the space";
    EXPECT_FLOAT_EQ(rich->getRealHeight(), 2 * h + 3 * 5);
    // The real width is that of the widest line; "a" and "b" are equally wide in this font.
    EXPECT_FLOAT_EQ(rich->getRealWidth(), widthOf("a"));

    // Right and centre alignment strip the trailing spaces of each line's
    // last text piece before shifting; left alignment keeps them.
    struct Case {
        RichText::HorizontalAlignment alignment;
        const char* firstLine;
        float x;
    };
    // If "ab" were 24 wide, right alignment would put it at 100 - 24 = 76 and centring at 38. With
    // the two trailing spaces counted, both would lie further left.
    const float width = 100;
    const Case cases[] = {
        {RichText::HorizontalAlignment::LEFT, "'ab  '", 0},
        {RichText::HorizontalAlignment::RIGHT, "'ab'", width - widthOf("ab")},
        {RichText::HorizontalAlignment::CENTER, "'ab'", (width - widthOf("ab")) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        RichText* aligned = wrapped("ab  <br/>c", width, RichText::WrapMode::BY_WORD, c.alignment);
        ASSERT_NE(aligned, nullptr);
        const std::vector<Piece> line = pieces(aligned);
        // The break makes no child, so there is one piece for each line and line[0] is the upper
        // one.
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0].what, c.firstLine);
        EXPECT_NEAR(line[0].x, c.x, 0.01);
    }
}

// Compares the two layouts on the same elements. With size adaptation the text is split at breaks
// alone, images are left out and y starts at 0 and goes down; with a fixed size the lines start at
// the top of the content box and images are placed.
TEST_F(RichTextTest, SizeAdaptingLayoutBreaksOnlyWhereAsked)
{
    writeImage("icon.png", fixtures::pattern(16, 12, 4));
    RichText* rich =
        RichText::createWithXML("a long run that is never cut<br/>b<img src=\"icon.png\"/>", monoDefaults());
    ASSERT_NE(rich, nullptr);
    // The expectations that follow hold for this mode alone, so the test stops if it is not the
    // initial one.
    ASSERT_TRUE(rich->isIgnoreContentAdaptWithSize()) << "a new rich text adapts its size";
    rich->formatText();
    EXPECT_EQ(lines(rich), "'a long run that is never cut' / 'b'") << "no image piece in this layout";
    const std::vector<Piece> placed = pieces(rich);
    const float h = ui::Text::create("b", kRichTextMono, 20)->getContentSize().height;
    EXPECT_FLOAT_EQ(placed[0].y, 0);
    EXPECT_FLOAT_EQ(placed[1].y, -h) << "lines run downwards from 0";
    EXPECT_FLOAT_EQ(rich->getContentSize().height, 2 * h);

    // The same elements wrapped: the image is placed at its natural size,
    // or at the element's size when both sides are given.
    rich->ignoreContentAdaptWithSize(false);
    // 400 is wide enough for the whole first run, so the break remains the one place where the
    // lines part.
    rich->setContentSize(Size(400, 100));
    rich->formatText();
    EXPECT_EQ(lines(rich), "'a long run that is never cut' / 'b' [img 16x12]");
    // With just a width the image keeps its natural 16x12; the second one gives both sides and
    // becomes 30x8.
    auto* image = RichElementImage::create(0, Color3B(), 255, "icon.png");
    image->setWidth(30);
    rich->pushBackElement(image);
    auto* sized = RichElementImage::create(0, Color3B(), 255, "icon.png");
    sized->setWidth(30);
    sized->setHeight(8);
    rich->pushBackElement(sized);
    // Lays out again from all the elements. The expected line has the old pieces once each, so the
    // earlier children must be replaced and not added to.
    rich->formatText();
    EXPECT_EQ(lines(rich), "'a long run that is never cut' / 'b' [img 16x12] [img 16x12] [img 30x8]");
}

// Edits the list and calls formatText after each step. The calls return without rebuilding unless
// something marked the layout dirty, so a changed line shows that the edit did so.
TEST_F(RichTextTest, ElementEditingMarksTheLayoutDirty)
{
    RichText* rich = RichText::create();
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(200, 50));
    auto text = [](const char* s) { return RichElementText::create(0, Color3B(), 255, s, kRichTextMono, 20); };
    rich->pushBackElement(text("b"));
    // Index 0 puts it before "b", which was added earlier.
    rich->insertElement(text("a"), 0);
    rich->insertElement(text("z"), 9); // refused: past the end
    rich->pushBackElement(ui::RichElementNewLine::create(0, Color3B(), 255));
    // The node's own size is what the layout uses for it, so it needs one that is not zero.
    Node* custom = Node::create();
    custom->setContentSize(Size(10, 10));
    rich->pushBackElement(ui::RichElementCustomNode::create(0, Color3B(), 255, custom));
    rich->formatText();
    EXPECT_EQ(lines(rich), "'a' 'b' / [node]");

    rich->removeElement(0);
    // Three elements are left at this point, "b", the break and the node, so index 7 is past the
    // end and the list stays as it is.
    rich->removeElement(7); // refused
    rich->formatText();
    EXPECT_EQ(lines(rich), "'b' / [node]");
    // Removes by pointer instead of index; at(1) is the break, so both remaining pieces move onto
    // one line.
    rich->removeElement(rich->getElements().at(1));
    rich->formatText();
    EXPECT_EQ(lines(rich), "'b' [node]") << "the line break is gone";
    EXPECT_EQ(rich->getElements().size(), 2u);

    // Settings that do not change the elements wait for the next layout.
    rich->setFontSize(40);
    rich->setWrapMode(RichText::WrapMode::BY_WORD); // unchanged: stays clean
    // No formatText has run since the font size changed, so the two placed children are still
    // there.
    EXPECT_EQ(rich->getChildrenCount(), 2);
}

// Covers the colour parser, the initial settings, the link switches and setDefaults. Three digits
// are doubled, so #f80 is ff, 88, 00 or (255, 136, 0). Eight digits lose the last pair, and other
// lengths give white. "#g0z" has a valid length, so it is parsed and its bad digits count as 0.
TEST_F(RichTextTest, SettingsAndColourStrings)
{
    struct Colour {
        const char* text;
        Color3B colour;
    };
    const Colour colours[] = {
        {"#f80", Color3B(255, 136, 0)},
        {"#12ab9F", Color3B(0x12, 0xab, 0x9f)},
        {"#11223344", Color3B(0x11, 0x22, 0x33)},
        {"#12345", Color3B(255, 255, 255)},
        {"", Color3B(255, 255, 255)},
        {"#g0z", Color3B(0, 0, 0)},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichText::color3BWithString(c.text), c.colour);
    }
    EXPECT_EQ(RichText::stringWithColor3B(Color3B(255, 8, 0)), "#ff0800");
    EXPECT_EQ(RichText::stringWithColor4B(Color4B(1, 2, 3, 4)), "#01020304");

    RichText* rich = RichText::create();
    EXPECT_EQ(rich->getDescription(), "RichText");
    EXPECT_EQ(rich->getFontFace(), "Verdana");
    EXPECT_EQ(rich->getFontSize(), 12.0f);
    EXPECT_EQ(rich->getFontColor3B(), Color3B(255, 255, 255));
    EXPECT_EQ(rich->getAnchorFontColor3B(), Color3B(0, 0, 255));
    EXPECT_EQ(rich->getAnchorTextOutlineSize(), -1);
    EXPECT_EQ(rich->getAnchorTextShadowOffset(), Size(2, -2));
    EXPECT_EQ(rich->getAnchorTextGlowColor3B(), Color3B(0, 0, 0));

    // Underline and strike-through share one setting. Turning strike-through off clears the
    // setting only if it holds strike-through, and turning it on replaces the underline.
    rich->setAnchorTextUnderline(true);
    rich->setAnchorTextDel(false); // not the line this setter owns: kept
    EXPECT_TRUE(rich->isAnchorTextUnderlineEnabled());
    rich->setAnchorTextDel(true);
    EXPECT_FALSE(rich->isAnchorTextUnderlineEnabled());
    // Shadow and glow share a setting in the same way, while each keeps its own stored colour.
    rich->setAnchorTextShadow(true, Color3B(9, 9, 9), Size(1, 1), 3);
    rich->setAnchorTextGlow(false, Color3B(4, 4, 4)); // stores its colour, keeps the shadow
    EXPECT_TRUE(rich->isAnchorTextShadowEnabled());
    EXPECT_EQ(rich->getAnchorTextGlowColor3B(), Color3B(4, 4, 4));

    ValueMap defaults;
    // The values come as a string and as a double, so both must be converted: "18" to a size of 18
    // and 1.0 to BY_CHARACTER. The unknown key is ignored, and nothing is left in getDefaults
    // afterwards.
    defaults[RichText::KEY_FONT_SIZE] = Value("18");
    defaults[RichText::KEY_WRAP_MODE] = Value(1.0);
    defaults["KEY_NOT_A_SETTING"] = Value(1);
    rich->setDefaults(defaults);
    EXPECT_EQ(rich->getFontSize(), 18.0f);
    EXPECT_EQ(rich->getWrapMode(), RichText::WrapMode::BY_CHARACTER);
    EXPECT_TRUE(rich->getDefaults().empty());
    ASSERT_TRUE(rich->initWithXML("x"));
    EXPECT_EQ(describeElements(rich), std::vector<std::string>{"text:x|Verdana|18|#ffffff|0|"})
        << "the wrapper tag carries the stored size";
}

// Reads the frame back and checks that each colour appears on its own line and nowhere else that
// is probed.
TEST_F(RichTextTest, ColouredRunsAreDrawnOnTheirLines)
{
    RichText* rich = RichText::createWithXML(
        "<font color=\"#ff0000\">HHHH</font><br/><font color=\"#00ff00\">HHHH</font>", monoDefaults(24));
    ASSERT_NE(rich, nullptr);
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(200, 80));
    // With the anchor at the lower left corner, the widget covers x 20 to 220 and y 100 to 180.
    rich->setAnchorPoint(Vec2::ZERO);
    rich->setPosition(Vec2(20, 100));
    scene->addChild(rich);
    // formatText is not called here; the frame has to do the layout before it draws.
    runFrames(1);
    // The pixel is packed as RGBA with red in the top byte. Glyph edges fade to black, so the
    // limits accept a strong channel above 120 with the other one below 60 and leave out the dim
    // edge pixels.
    auto red = [](std::uint32_t c) { return (c >> 24) > 120 && ((c >> 16) & 0xFF) < 60; };
    auto green = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 120 && (c >> 24) < 60; };
    const float lineHeight = ui::Text::create("H", kRichTextMono, 24)->getContentSize().height;
    // Lower edge of the first line: with a line height of 28.5 it is 151.5, cut to 151. Both
    // rectangles use it as their shared border.
    const int split = static_cast<int>(180 - lineHeight);
    EXPECT_GT(inkIn(20, split, 220, 180, red), 40) << "the first line is red";
    EXPECT_EQ(inkIn(20, split, 220, 180, green), 0);
    EXPECT_GT(inkIn(20, 100, 220, split, green), 40) << "the second line is green";
    EXPECT_EQ(inkIn(20, 100, 220, split, red), 0);
    // The count covers everything under y = 100, where text running out of the content box would
    // show.
    EXPECT_EQ(inkIn(0, 0, 256, 100, red) + inkIn(0, 0, 256, 100, green), 0) << "nothing below the widget";
}

// Runs the fuzz entry point over the stored inputs, so that each of them is also read and laid out
// in an ordinary test run.
TEST_F(RichTextTest, MarkupCorpusIsReadAndLaidOutSafely)
{
    writeImage("icon.png", fixtures::pattern(8, 8, 4));
    const std::filesystem::path dir = std::filesystem::path(E2D_UI_FUZZ_CORPUS_DIR) / "rich_text_markup";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. Binary mode
        // leaves the bytes as they are in the file.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runRichTextMarkupInput(bytes.data(), bytes.size(), kRichTextMono), "") << entry.path();
        ++files;
    }
    // An empty folder would let the loop pass without testing anything, so a minimum number of
    // files is required.
    EXPECT_GE(files, 10);
}

} // namespace
} // namespace e2d
