// System-font text drawn into bitmaps. Fonts come from the machine; the
// project's dependency script installs the DejaVu family, which is what the
// default sans font resolves to here.

#include "platform/Device.h"
#include "platform/linux/DeviceTextRenderer.h"
#include "platform/linux/SystemFonts.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace e2d;

namespace {

// The outcome of one drawing call. Pixels are stored row by row from the top, four bytes each,
// with alpha last.
struct Bitmap {
    bool ok = false;
    // No real bitmap has size -7, so finding it afterwards means the drawing call left the output
    // untouched.
    int width = -7;
    int height = -7;
    bool premultiplied = false;
    std::vector<unsigned char> rgba;

    // In a bitmap 10 pixels wide, the alpha of (3, 2) is at (2 * 10 + 3) * 4 + 3 = 95. There is no
    // range check: the caller must stay inside the bitmap, and after a failed draw there are no
    // pixels to read.
    unsigned char alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Draws through the public Device call and copies the pixels out, so the result outlives the Data
// it came in. Null data leaves ok false and rgba empty. The default alignment is top left.
Bitmap draw(const std::string& text, const FontDefinition& definition, int alignment = 0x11)
{
    Bitmap out;
    Data data =
        Device::getTextureDataForText(text.c_str(), definition, alignment, out.width, out.height, out.premultiplied);
    out.ok = !data.isNull();
    if (out.ok)
        out.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
    return out;
}

// A width or height of 0 sets no limit in that direction, and the bitmap then takes the measured
// size of the text.
FontDefinition font(int size, float width = 0, float height = 0)
{
    FontDefinition definition;
    definition._fontName = "DejaVu Sans";
    definition._fontSize = size;
    definition._dimensions = Size(width, height);
    return definition;
}

// Bounding box of the pixels with any ink.
struct Ink {
    // The limits start inside out so that the first inked pixel sets all four. Without ink they
    // keep these values and mean nothing, so count has to be looked at first.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

// The box includes its edge pixels. A failed draw has sizes of -7, so the loops do not run and the
// count stays 0 without touching the empty pixel list.
Ink inkOf(const Bitmap& b)
{
    Ink ink;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.alpha(x, y) == 0)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Runs of rows holding ink, top to bottom: one per drawn line of text.
int inkBands(const Bitmap& b)
{
    // A band is counted where an inked row follows an empty one: rows empty, ink, ink, empty, ink
    // give 2. Lines are told apart by at least one empty row between them, and a wholly empty row
    // inside a line would split it in two.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < b.height; ++y) {
        bool any = false;
        for (int x = 0; x < b.width && !any; ++x)
            any = b.alpha(x, y) != 0;
        if (any && !inBand)
            ++bands;
        inBand = any;
    }
    return bands;
}

// Widens byte by byte, which is right for ASCII alone; the bytes of a longer UTF-8 sequence would
// turn into separate characters.
std::u32string u32(const std::string& ascii)
{
    return std::u32string(ascii.begin(), ascii.end());
}

TEST(DeviceText, AShortWordFillsABitmapOfItsRoundedUpMeasuredSize)
{
    FontDefinition definition = font(24);
    definition._fontFillColor = Color3B(255, 0, 0);
    // About half opaque, so premultiplied red can be told from plain red: a fully covered pixel
    // holds 128 and not 255.
    definition._fontAlpha = 128;
    const Bitmap b = draw("Word", definition);
    ASSERT_TRUE(b.ok);
    const auto extent = DeviceTextRenderer::measure(u32("Word"), "DejaVu Sans", 24, DeviceTextRenderer::kUnconstrained);
    // The text is measured without a width limit, just as the bitmap was drawn without fixed
    // dimensions; fractions are rounded up so that no edge is cut off.
    EXPECT_EQ(b.width, static_cast<int>(std::ceil(extent.width)));
    EXPECT_EQ(b.height, static_cast<int>(std::ceil(extent.height)));
    EXPECT_GE(b.height, 24);
    EXPECT_TRUE(b.premultiplied);
    ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width) * b.height * 4);

    const Ink ink = inkOf(b);
    EXPECT_GT(ink.count, 50);
    // Premultiplied half-transparent red: green and blue stay 0, red follows
    // alpha, and nothing is more opaque than the fill.
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
        EXPECT_LE(b.rgba[i + 3], 128);
        // A pixel at the edge of a glyph with alpha 64 should hold red near 64; the tolerance of 1
        // allows for rounding.
        EXPECT_NEAR(b.rgba[i], b.rgba[i + 3], 1);
        EXPECT_EQ(b.rgba[i + 1], 0);
        EXPECT_EQ(b.rgba[i + 2], 0);
    }
}

TEST(DeviceText, WidthGrowsWithTheText)
{
    int previous = 0;
    // Each text must gain at least one whole pixel over the one before, since bitmap widths are
    // whole numbers.
    for (const char* text : {"i", "iM", "iMW", "iMW iMW", "iMW iMW iMW iMW"}) {
        const Bitmap b = draw(text, font(18));
        ASSERT_TRUE(b.ok) << text;
        EXPECT_GT(b.width, previous) << text;
        previous = b.width;
    }
}

TEST(DeviceText, AlignmentCodesPlaceTheTextInsideFixedDimensions)
{
    const int boxW = 200, boxH = 100;
    // Measured under the same limits as the drawing, so that tw and th are the size of the block
    // being moved around in the box.
    const auto extent = DeviceTextRenderer::measure(u32("Hi"), "DejaVu Sans", 20, boxW, boxH);
    const int tw = static_cast<int>(std::ceil(extent.width));
    const int th = static_cast<int>(std::ceil(extent.height));
    const Ink topLeft = inkOf(draw("Hi", font(20, boxW, boxH), 0x11));
    ASSERT_GT(topLeft.count, 0);
    // The few pixels of slack are for the empty space a glyph may have on its left side; at the
    // top, the ink merely has to begin within the first line.
    EXPECT_LT(topLeft.left, 4);
    EXPECT_LT(topLeft.top, th);

    struct Case {
        // The high digit places the text vertically (1 top, 2 bottom, 3 centre) and the low digit
        // horizontally (1 left, 2 right, 3 centre). So 0x32 is centred vertically and flush right.
        int code;
        float dx; // expected shift of the ink from the top-left placement
        float dy;
    } cases[] = {
        {0x11, 0, 0},
        {0x13, (boxW - tw) * 0.5f, 0},
        {0x12, static_cast<float>(boxW - tw), 0},
        {0x31, 0, (boxH - th) * 0.5f},
        {0x33, (boxW - tw) * 0.5f, (boxH - th) * 0.5f},
        {0x32, static_cast<float>(boxW - tw), (boxH - th) * 0.5f},
        {0x21, 0, static_cast<float>(boxH - th)},
        {0x23, (boxW - tw) * 0.5f, static_cast<float>(boxH - th)},
        {0x22, static_cast<float>(boxW - tw), static_cast<float>(boxH - th)},
    };
    for (const auto& c : cases) {
        const Bitmap b = draw("Hi", font(20, boxW, boxH), c.code);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.width, boxW);
        EXPECT_EQ(b.height, boxH);
        const Ink ink = inkOf(b);
        // The same amount of ink means the text moved as a whole, with no part cut off at the
        // border. The shifts below may differ by one pixel because centring can ask for half a
        // pixel.
        EXPECT_EQ(ink.count, topLeft.count) << std::hex << c.code;
        EXPECT_NEAR(ink.left - topLeft.left, c.dx, 1.0) << std::hex << c.code;
        EXPECT_NEAR(ink.top - topLeft.top, c.dy, 1.0) << std::hex << c.code;
    }
    // Bottom right leaves no more room below and right of the text than the
    // glyphs' own bearings.
    const Ink bottomRight = inkOf(draw("Hi", font(20, boxW, boxH), 0x22));
    EXPECT_GT(bottomRight.right, boxW - 6);
    EXPECT_GT(bottomRight.bottom, boxH - 10);
}

TEST(DeviceText, LinesOfDifferentWidthsAlignWithinTheText)
{
    // Each line is aligned on its own: the short line's ink starts at the
    // left, in the middle or flush right of the longer one.
    const std::string text = "WWWWWW\nnn";
    // With no fixed dimensions the bitmap is as wide as the longer line, so the alignment shows in
    // where the short line starts.
    const Bitmap left = draw(text, font(20), 0x11);
    const Bitmap centre = draw(text, font(20), 0x13);
    const Bitmap right = draw(text, font(20), 0x12);
    ASSERT_TRUE(left.ok && centre.ok && right.ok);
    EXPECT_EQ(inkBands(left), 2);
    // Finds the leftmost ink of the second line by scanning the lower half, starting two rows
    // below the middle to keep clear of the first line. With no ink there it returns the full
    // width.
    auto secondLineLeft = [](const Bitmap& b) {
        int best = b.width;
        for (int y = b.height / 2 + 2; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.alpha(x, y))
                    best = std::min(best, x);
        return best;
    };
    EXPECT_LT(secondLineLeft(left), 5);
    // The centred pair of letters starts a little before the middle, hence between a third and a
    // half of the width; flush right it starts in the last quarter.
    EXPECT_GT(secondLineLeft(centre), left.width / 3);
    EXPECT_LT(secondLineLeft(centre), left.width / 2);
    EXPECT_GT(secondLineLeft(right), left.width * 3 / 4);
}

TEST(DeviceText, WrappingBreaksAtSpacesWithinTheWidth)
{
    const std::string text = "one two three four five six";
    // Gives the height of a single line, against which the bitmap heights below are checked.
    const auto oneLine = DeviceTextRenderer::measure(u32("one"), "DejaVu Sans", 16, DeviceTextRenderer::kUnconstrained);

    // In this file overflow 0 sets no special treatment, 1 clamps and 2 shrinks. The number of
    // lines is given as a range because it depends on the exact widths of the font's letters.
    struct Case {
        float width;
        bool wrap;
        int overflow;
        int minBands;
        int maxBands;
    } cases[] = {
        {90, true, 0, 3, 6},  // wraps
        {90, false, 0, 3, 6}, // lines break at a given width even with wrapping off
        {90, false, 1, 1, 1}, // clamping an unwrapped text keeps one line, cut at the width
        {0, true, 0, 1, 1},   // no width, no breaks
    };
    for (const auto& c : cases) {
        FontDefinition definition = font(16, c.width, 0);
        definition._enableWrap = c.wrap;
        definition._overflow = c.overflow;
        const Bitmap b = draw(text, definition);
        ASSERT_TRUE(b.ok);
        const int bands = inkBands(b);
        EXPECT_GE(bands, c.minBands) << c.width << " " << c.wrap << " " << c.overflow;
        EXPECT_LE(bands, c.maxBands) << c.width << " " << c.wrap << " " << c.overflow;
        // The bitmap is as tall as its lines together: four bands must give four line heights,
        // within the rounding of a pixel.
        EXPECT_NEAR(b.height, bands * oneLine.height, 1.0);
        if (c.width > 0) {
            EXPECT_EQ(b.width, 90);
            EXPECT_LT(inkOf(b).right, 90);
        }
    }
    // A word longer than the line breaks between its letters.
    const Bitmap word = draw("abcdefghijklmnopqrstuvwxyz", font(16, 60, 0));
    ASSERT_TRUE(word.ok);
    EXPECT_GE(inkBands(word), 3);
}

TEST(DeviceText, ShrinkLowersTheFontOneSizeAtATimeUntilTheTextFits)
{
    const std::u32string text = u32("A fairly long line of text");
    // Looks for a size from 30 downwards at which the text, kept on one line, fits into 120 by 40.
    // The extent returned holds that size and the measurements at it.
    const DeviceTextRenderer::Extent fit = DeviceTextRenderer::shrinkToFit(text, "DejaVu Sans", false, 30, 120, 40);
    ASSERT_GT(fit.fontSize, 0);
    // Had 30 already fitted, nothing would have been shrunk and the checks below would prove
    // little.
    ASSERT_LT(fit.fontSize, 30);
    EXPECT_LE(fit.width, 120.0f);
    EXPECT_LE(fit.height, 40.0f);
    // One size larger does not fit: the loop stopped at the first fitting size.
    const auto larger =
        DeviceTextRenderer::measure(text, "DejaVu Sans", fit.fontSize + 1, DeviceTextRenderer::kUnconstrained);
    EXPECT_TRUE(larger.width > 120.0f || larger.height > 40.0f);

    // The same text and limits now go through the bitmap call, where overflow 2 asks for
    // shrinking. The bitmap keeps the size of the box, not that of the shrunk text.
    FontDefinition definition = font(30, 120, 40);
    definition._enableWrap = false;
    definition._overflow = 2;
    const Bitmap b = draw("A fairly long line of text", definition);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 120);
    EXPECT_EQ(b.height, 40);
    const Ink ink = inkOf(b);
    EXPECT_GT(ink.right, 120 - 12); // the shrunk text still spans the box
    EXPECT_LT(ink.right, 120);

    // A wrapping text shrinks until its lines fit the width and all of them
    // fit the height.
    const DeviceTextRenderer::Extent wrapped = DeviceTextRenderer::shrinkToFit(text, "DejaVu Sans", true, 30, 100, 60);
    // This comparison also guards against wrapping being ignored, which would leave the text on
    // one line in a narrower box.
    ASSERT_GT(wrapped.fontSize, fit.fontSize); // more room on several lines than on one
    EXPECT_LE(wrapped.width, 100.0f);
    EXPECT_LE(wrapped.height, 60.0f);
    // Measuring with a limit of 100 breaks the lines to that width, so one size larger has to fail
    // by its height.
    const auto wrappedLarger = DeviceTextRenderer::measure(text, "DejaVu Sans", wrapped.fontSize + 1, 100);
    EXPECT_GT(wrappedLarger.height, 60.0f);
    definition._enableWrap = true;
    definition._dimensions = Size(100, 60);
    const Bitmap lines = draw("A fairly long line of text", definition);
    ASSERT_TRUE(lines.ok);
    EXPECT_GE(inkBands(lines), 2);

    // Nothing fits in a one-pixel box: no bitmap at all.
    EXPECT_EQ(DeviceTextRenderer::shrinkToFit(text, "DejaVu Sans", false, 10, 1, 1).fontSize, -1);
    definition._dimensions = Size(1, 1);
    EXPECT_FALSE(draw("A fairly long line of text", definition).ok);
}

TEST(DeviceText, StrokeOutlinesTheGlyphsUnderTheFill)
{
    FontDefinition plain = font(40);
    // Copied from the plain definition, so the stroke is the sole difference between the two
    // drawings.
    FontDefinition stroked = plain;
    stroked._stroke._strokeEnabled = true;
    stroked._stroke._strokeColor = Color3B(255, 0, 0);
    stroked._stroke._strokeSize = 4;
    const Bitmap a = draw("O", plain);
    const Bitmap b = draw("O", stroked);
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.width, b.width); // the stroke does not change the measured size
    const Ink inkA = inkOf(a), inkB = inkOf(b);
    // A stroke of 4 is centred on the outline, so about 2 pixels of it lie outside the glyph on
    // either side.
    EXPECT_NEAR(inkA.left - inkB.left, 2, 1);
    EXPECT_NEAR(inkB.right - inkA.right, 2, 1);
    int red = 0, white = 0;
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
        // The fill is white and the stroke red, so green tells them apart among opaque pixels: 0
        // for stroke, 255 for fill. Blended edge pixels are counted as neither.
        if (b.rgba[i + 3] == 255 && b.rgba[i] == 255 && b.rgba[i + 1] == 0)
            ++red;
        if (b.rgba[i + 3] == 255 && b.rgba[i + 1] == 255)
            ++white;
    }
    EXPECT_GT(red, 20);
    // Enough white must remain, as a stroke painted over the fill would eat into the thin ring of
    // the letter from both sides.
    EXPECT_GT(white, 20);
}

TEST(DeviceText, FontNamesResolveToInstalledFontsOrTheDefaultSans)
{
    // Folder and extension are removed. In ".hidden" the dot starts the name, so nothing counts as
    // an extension.
    EXPECT_EQ(SystemFonts::bareName("fonts/Marker Felt.ttf"), "Marker Felt");
    EXPECT_EQ(SystemFonts::bareName("Arial"), "Arial");
    EXPECT_EQ(SystemFonts::bareName(".hidden"), ".hidden");

    const SystemFonts::Match fallback = SystemFonts::find("");
    ASSERT_FALSE(fallback.file.empty());
    // An empty name yields the default font but is not reported as a match by name; the last case
    // below expects the same.
    EXPECT_FALSE(fallback.named);
    // The names cover a family, a PostScript name inside a path, a bold face and a family in lower
    // case. fileHas is a part of the expected file's name.
    struct Case {
        const char* name;
        bool named;
        const char* fileHas;
    } cases[] = {
        {"DejaVu Sans", true, "DejaVuSans"},
        {"res/fonts/DejaVuSans.ttf", true, "DejaVuSans"}, // PostScript name, from a file path
        {"DejaVuSans-Bold", true, "Bold"},
        {"dejavu sans mono", true, "Mono"},
        {"No Such Font Anywhere", false, ""},
    };
    for (const auto& c : cases) {
        const SystemFonts::Match m = SystemFonts::find(c.name);
        EXPECT_EQ(m.named, c.named) << c.name;
        EXPECT_NE(m.file.find(c.fileHas), std::string::npos) << c.name << " -> " << m.file;
        if (!c.named) {
            // An unknown name must end at the very file an empty name gives.
            EXPECT_EQ(m.file, fallback.file) << c.name;
        }
    }
}

TEST(DeviceText, AGenericFamilyIsFontconfigsChoiceForItAndNoMissingFont)
{
    const SystemFonts::Match sans = SystemFonts::find("");
    ASSERT_FALSE(sans.file.empty());
    // Capturing starts before the loop, so a complaint about any of the generic names would be
    // counted.
    e2d::test::LogCapture log;
    struct Case {
        const char* name;
        bool defaultSans;
        bool fixedWidth;
    } cases[] = {
        {"sans", true, false},
        {"Sans-Serif", true, false},
        {"fonts/sans-serif.ttf", true, false},
        {"serif", false, false},
        {"monospace", false, true},
        {"mono", false, true},
        // Spelt loosely, as any other font name may be.
        {"Sans_Serif", true, false},
        {"SERIF", false, false},
        {"Mono_Space", false, true},
        {"mono-space", false, true},
    };
    for (const auto& c : cases) {
        const SystemFonts::Match m = SystemFonts::find(c.name);
        EXPECT_TRUE(m.named) << c.name;
        // Works both ways: the sans spellings must give the default file, and the serif and
        // monospace ones must not.
        EXPECT_EQ(m.file == sans.file, c.defaultSans) << c.name << " -> " << m.file;
        // A fixed-width font draws narrow and wide letters alike.
        FontDefinition definition = font(22);
        definition._fontName = c.name;
        // Six narrow letters and six wide ones come out equally wide only if every letter has the
        // same advance, which checks the font by its drawing and not by its name.
        const Bitmap narrow = draw("iiiiii", definition);
        const Bitmap wide = draw("WWWWWW", definition);
        ASSERT_TRUE(narrow.ok && wide.ok) << c.name;
        EXPECT_EQ(narrow.width == wide.width, c.fixedWidth) << c.name << " -> " << m.file;
    }
    EXPECT_EQ(log.count("is not installed"), 0u) << log.last();

    // A name that is no family at all is still told, once.
    SystemFonts::find("Generic Sounding Font");
    // The second lookup must add no message. The name is not used elsewhere in these tests, as an
    // earlier lookup could use up the one message.
    SystemFonts::find("Generic Sounding Font");
    EXPECT_EQ(log.count("font \"Generic Sounding Font\" is not installed; the default sans font draws it"), 1u);
}

// A font of one 16-pixel strike, in the bitmap distribution format, with a
// solid box for each printable ASCII character.
std::string bitmapOnlyFont(const std::string& family)
{
    // The range 0x20 to 0x7e makes 95 glyphs, the number the CHARS line must state. A row of FF
    // sets all 8 pixels, and 16 such rows fill the box.
    std::string glyphs;
    for (int c = 0x20; c < 0x7f; ++c) {
        glyphs += "STARTCHAR c" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
                  "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n";
        for (int row = 0; row < 16; ++row)
            glyphs += "FF\n";
        glyphs += "ENDCHAR\n";
    }
    // The numbers have to agree with the glyphs: 14 above the baseline and 2 below make 16 rows,
    // which matches the box offset of -2. The property count of 6 must follow any line added or
    // removed there.
    return "STARTFONT 2.1\nFONT -test-bitmap-medium-r-normal--16-160-75-75-c-80-iso10646-1\nSIZE 16 75 75\n"
           "FONTBOUNDINGBOX 8 16 0 -2\nSTARTPROPERTIES 6\nFAMILY_NAME \"" +
           family +
           "\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
           "PIXEL_SIZE 16\nENDPROPERTIES\nCHARS 95\n" +
           glyphs + "ENDFONT\n";
}

// With a fontconfig configuration whose "emoji" is a font of fixed sizes
// only, what an emoji label is drawn with, or why it is wrong.
std::string emojiOfFixedSizesProblem()
{
    // The dependency script's DejaVu fonts stand for the default sans.
    const char* const dejaVu = "/usr/share/fonts/truetype/dejavu";
    // Has to run in a process where fontconfig has not been used yet, because the configuration
    // file is chosen by an environment variable read when fontconfig loads. Returns an empty text
    // if all is well, otherwise the reason for the failure.
    e2d::test::TempTree tree;
    tree.write("fonts/bitmap.bdf", bitmapOnlyFont("Bitmap Only Emoji"));
    tree.makeDir("cache");
    // The configuration lists only the DejaVu folder and the generated font, so other installed
    // fonts cannot answer for "emoji". The cache is kept in the temporary tree too. Binding "same"
    // lets the preferred family match as strongly as the alias it replaces.
    tree.write("fonts.conf", std::string("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>") + dejaVu + "</dir>\n<dir>" +
                                 tree.path("fonts") + "</dir>\n<cachedir>" + tree.path("cache") +
                                 "</cachedir>\n"
                                 "<alias binding=\"same\"><family>emoji</family>"
                                 "<prefer><family>Bitmap Only Emoji</family></prefer></alias>\n"
                                 "<alias binding=\"same\"><family>sans-serif</family>"
                                 "<prefer><family>DejaVu Sans</family></prefer></alias>\n"
                                 "</fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", tree.path("fonts.conf").c_str(), 1);
    e2d::test::LogCapture log;
    const SystemFonts::Match sans = SystemFonts::find("");
    // Confirms that the configuration took effect; without that, the emoji checks below would say
    // nothing.
    if (sans.file.find("DejaVuSans.ttf") == std::string::npos)
        return "the test's configuration gives the default sans as '" + sans.file + "'";
    FontDefinition definition = font(22);
    definition._fontName = "Emoji";
    const Bitmap drawn = draw("Hi", definition);
    if (!drawn.ok || inkOf(drawn).count == 0)
        return "an \"Emoji\" label draws nothing";
    const SystemFonts::Match emoji = SystemFonts::find("Emoji");
    // Both halves matter: the generic name still counts as found, yet the file is the default
    // sans, since a font with one fixed size cannot be scaled to the size asked for.
    if (!emoji.named || emoji.file != sans.file)
        return "\"Emoji\" is drawn from '" + emoji.file + "', not the default sans";
    if (log.count("is not installed") != 0)
        return "a generic family was told missing: " + log.last();
    return "";
}

TEST(DeviceText, AGenericFamilyWhoseFontHasFixedSizesOnlyDrawsWithTheDefaultSans)
{
    // Run afresh so that fontconfig reads the test's configuration.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again for this statement, so the child has a
    // fresh fontconfig and the parent's environment is not changed. The reason goes to stderr,
    // where the failure report shows it, and the exit code carries the verdict. The helper has
    // returned before exit() is called, so its temporary folder is cleaned up.
    EXPECT_EXIT(
        {
            const std::string problem = emojiOfFixedSizesProblem();
            std::fprintf(stderr, "%s", problem.c_str());
            std::exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DeviceText, AnUnknownFontDrawsLikeTheDefaultSans)
{
    FontDefinition unknown = font(22);
    unknown._fontName = "fonts/NoSuchFontAnywhere.ttf";
    FontDefinition unnamed = font(22);
    unnamed._fontName = "";
    const Bitmap a = draw("Fallback", unknown);
    const Bitmap b = draw("Fallback", unnamed);
    ASSERT_TRUE(a.ok);
    EXPECT_GT(inkOf(a).count, 0);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Equal pixels, not just equal sizes, show that the same font was used for both.
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST(DeviceText, NothingToDrawGivesNoBitmapAndLeavesTheOutputsAlone)
{
    // Each row spoils one thing and leaves the others usable, so a failure points to a single
    // check. In the invalid UTF-8, \xC3 opens a two-byte sequence and \x28 cannot continue it.
    struct Case {
        const char* text;
        int fontSize;
        float width;
        const char* why;
    } cases[] = {
        {nullptr, 20, 0, "no text"},
        {"", 20, 0, "empty text"},
        {"   ", 20, 0, "only spaces"},
        {"\n", 20, 0, "only a line break"},
        {"bad \xC3\x28 bytes", 20, 0, "invalid UTF-8"},
        {"text", 0, 0, "font size 0"},
        {"text", -5, 0, "negative font size"},
        {"text", 20000, 0, "absurd font size"},
        {"text", 20, 1e9f, "absurd dimensions"},
    };
    for (const auto& c : cases) {
        FontDefinition definition = font(c.fontSize, c.width, 0);
        int width = -7, height = -7;
        bool premultiplied = false;
        // Calls Device directly instead of draw(), because a std::string cannot be built from the
        // null text in the first row.
        Data data = Device::getTextureDataForText(c.text, definition, 0x11, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << c.why;
        EXPECT_EQ(width, -7) << c.why;
        EXPECT_EQ(height, -7) << c.why;
        EXPECT_FALSE(premultiplied) << c.why;
    }
    // Negative dimensions mean no limit rather than a huge one.
    const Bitmap b = draw("text", font(20, -50, -50));
    ASSERT_TRUE(b.ok);
    // The width must equal that of the same text drawn without any limits.
    EXPECT_EQ(b.width, draw("text", font(20)).width);
}

} // namespace

namespace {

TEST(DeviceText, CharactersTheFontLacksComeFromAFontThatHasThem)
{
    // Checked first, because without a font that has the character the drawings below could not
    // show what they are meant to.
    if (!SystemFonts::faceWithGlyph(U'\u4F60'))
        E2D_MISSING_DEPENDENCY("no installed font has CJK glyphs (tools/install-deps.sh installs one)");
    // Neither character is in DejaVu Sans; each still draws, and differently.
    const Bitmap a = draw("\xE4\xBD\xA0", font(24)); // U+4F60
    const Bitmap b = draw("\xE5\xA5\xBD", font(24)); // U+597D
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_GT(inkOf(a).count, 30);
    // Two missing-glyph boxes would look alike, so different pixels show that real glyphs were
    // drawn.
    EXPECT_NE(a.rgba, b.rgba);
}

} // namespace
