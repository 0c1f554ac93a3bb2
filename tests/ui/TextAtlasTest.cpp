// Character-map text as a widget: the first byte of the start string
// names the first cell, sizes from the cells, the label scaled to a custom
// size, refused properties, cloning and the cells read back in pixels.

#include "ui/SolidImageFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "ui/widgets/TextAtlas.h"

namespace e2d {
namespace {

using ui::TextAtlas;

// The colour of digit cell i of "digits.png".
std::uint32_t cellColour(int i)
{
    // Red rises and green falls by 25 per cell, so neighbouring cells differ clearly. Cell 3 gives
    // red 75, green 180, blue 128 and full alpha, 0x4BB480FF. For the ten cells 0 to 9 both ramps
    // stay within one byte.
    return (std::uint32_t(i * 25) << 24) | (std::uint32_t(255 - i * 25) << 16) | (0x80u << 8) | 0xFFu;
}

// Gives every test a digit sheet whose cells are told apart by colour alone, so a single pixel
// read from the screen says which cell was drawn there. The sheet is written before the scene
// starts and the widgets load it by name.
class TextAtlasTest : public test::SolidImageFixture {
protected:
    // "digits.png": ten 16 x 24 cells in a row, one colour each.
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // The base SetUp may have skipped the test, and its return does not end this function.
        if (IsSkipped())
            return;
        fixtures::Pixels p;
        p.width = 160;
        p.height = 24;
        p.channels = 4;
        p.data.resize(160 * 24 * 4);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 160; ++x) {
                // Integer division finds the cell: x 37 gives 2, the third cell.
                const std::uint32_t c = cellColour(x / 16);
                // Byte k is taken from the top down, so k = 0 shifts by 24 for red and k = 3 by 0
                // for alpha, matching the RGBA order of the pixel data.
                for (int k = 0; k < 4; ++k)
                    p.data[(size_t(y) * 160 + x) * 4 + k] = std::uint8_t(c >> (24 - 8 * k));
            }
        writeImage("digits.png", p);
        runScene();
    }

    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        // Text widgets still held by the pool go first, so their labels are released before the
        // atlas cache is purged; the font library is shut down last.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        SolidImageFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // Gives access to the inner label, whose scale and position show how the widget fitted it. The
    // cast is unchecked and relies on the renderer being a Label.
    static Label* labelOf(TextAtlas* text) { return static_cast<Label*>(text->getVirtualRenderer()); }
};

// Compares screen pixels with the sheet's colours, first for start character '0' and then for '5'.
TEST_F(TextAtlasTest, DigitsMapToTheirCells)
{
    TextAtlas* text = TextAtlas::create("0193", "digits.png", 16, 24, "0");
    ASSERT_NE(text, nullptr);
    // Four characters of 16 points each make 64, and the height is that of one cell.
    EXPECT_EQ(text->getContentSize(), Size(64, 24));
    EXPECT_EQ(text->getString(), "0193");
    EXPECT_EQ(text->getStringLength(), 4);
    EXPECT_EQ(text->getRenderFile().file, "digits.png");
    EXPECT_EQ(text->getDescription(), "TextAtlas");
    EXPECT_EQ(labelOf(text)->getAnchorPoint(), Vec2(0.5f, 0.5f));
    placed(text);
    // Centred at 128: the cells start at x 96.
    const int cells[] = {0, 1, 9, 3};
    // Samples the middle of each cell: for i = 2 that is x 96 + 32 + 8 = 136, where '9' must show
    // the colour of cell 9.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colourAt(96 + 16 * i + 8, 128), cellColour(cells[i])) << i;
    // Four points past the last cell, which ends at x 160, only the black background is left.
    EXPECT_EQ(colourAt(96 + 64 + 4, 128), 0x000000FFu);

    text->setString("77");
    // The size follows the text at once; a frame is needed only for the pixels below.
    EXPECT_EQ(text->getContentSize(), Size(32, 24));
    runFrames(1);
    // "77" is 32 wide around 128 and starts at 112, so x 120 is the middle of the first 7.
    EXPECT_EQ(colourAt(128 - 8, 128), cellColour(7));

    // Started from '5', the text "5" shows the first cell.
    text->setProperty("5", "digits.png", 16, 24, "5");
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), cellColour(0));
    EXPECT_NE(dynamic_cast<TextAtlas*>(ObjectFactory::getInstance()->createObject("TextAtlas")), nullptr);
}

// Sends four unusable sets of properties to a working widget and checks that the old text, file
// and size all survive.
TEST_F(TextAtlasTest, RefusedPropertiesKeepTheText)
{
    TextAtlas* text = TextAtlas::create("12", "digits.png", 16, 24, "0");
    ASSERT_NE(text, nullptr);
    // Recording starts after the widget is made, so the log holds the lines of the refused calls
    // alone.
    recordLog();
    text->setProperty("345", "missing.png", 16, 24, "0");
    text->setProperty("345", "", 16, 24, "0");
    text->setProperty("345", "digits.png", 0, 24, "0");
    text->setProperty("345", "digits.png", 16, -1, "0");
    stopRecording();
    // One line for each refused call.
    EXPECT_EQ(logCapture->size(), 4u);
    EXPECT_EQ(text->getString(), "12");
    EXPECT_EQ(text->getRenderFile().file, "digits.png");
    EXPECT_EQ(text->getContentSize(), Size(32, 24));

    // An empty text is no error: no size.
    text->setString("");
    EXPECT_EQ(text->getContentSize(), Size(0, 0));
    EXPECT_EQ(text->getStringLength(), 0);
}

// Stretches two cells to a custom size, checks the label's scale and the pixels, then returns to
// the text's own size.
TEST_F(TextAtlasTest, CustomSizeScalesTheLabel)
{
    TextAtlas* text = TextAtlas::create("12", "digits.png", 16, 24, "0");
    ASSERT_NE(text, nullptr);
    // Sizing by the text is switched off first, so that the custom size below is the one that
    // counts.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(96, 48));
    // Fits the label right away, so its scale can be read without drawing a frame.
    text->adaptRenderers();
    // The text's own size is 32 x 24, so 96 x 48 gives 96 / 32 = 3 across and 48 / 24 = 2 up.
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 2.0f);
    EXPECT_EQ(labelOf(text)->getPosition(), Vec2(48, 24));
    placed(text);
    EXPECT_EQ(colourAt(80 + 20, 128), cellColour(1)) << "the first cell is 48 points wide";
    // The widget starts at 128 - 48 = 80 and its second cell at 80 + 48 = 128, so x 150 falls on
    // '2'.
    EXPECT_EQ(colourAt(80 + 70, 140), cellColour(2));

    // Going back to the text's size restores 32 x 24, and the next frame sets the label's scale
    // back to 1.
    text->ignoreContentAdaptWithSize(true);
    runFrames(1);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
    EXPECT_EQ(text->getContentSize(), Size(32, 24));
}

// Clones one widget with a character map and one without.
TEST_F(TextAtlasTest, CloneTakesTheProperties)
{
    TextAtlas* text = TextAtlas::create("42", "digits.png", 16, 24, "0");
    ASSERT_NE(text, nullptr);
    // clone() is reached through the widget type, so the cast also proves that the copy is a
    // TextAtlas.
    auto* copy = dynamic_cast<TextAtlas*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "42");
    // Two characters at 16 x 24 give this size only if the cell dimensions were copied along with
    // the text.
    EXPECT_EQ(copy->getContentSize(), Size(32, 24));
    EXPECT_EQ(copy->getRenderFile().file, "digits.png");

    // An atlas that never had a character map clones without complaint.
    recordLog();
    auto* empty = dynamic_cast<TextAtlas*>(TextAtlas::create()->clone());
    stopRecording();
    ASSERT_NE(empty, nullptr);
    // Trying to apply properties that cannot be used would leave a line here, as in the test of
    // refused properties.
    EXPECT_TRUE(logCapture->empty());
}

} // namespace
} // namespace e2d
