/*
 * Checks a label that draws text from a grid texture with one quad per byte, the cell being the
 * byte minus the first character. The tests look at the result from two sides: the quads in the
 * label's texture atlas, and pixels read back after a frame is drawn. CellTextureFixture supplies
 * a texture whose cells have known colours, so a pixel tells which cell was drawn. The last test
 * writes real files to a temporary tree for the forms that load an image or a property list.
 */
#include "2d/sprites/CellTextureFixture.h"
#include "support/TempTree.h"

#include "2d/text/LabelAtlas.h"
#include "renderer/TextureAtlas.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::CellTextureFixture;

class LabelAtlasTest : public CellTextureFixture {
protected:
    // Writes a 4 x 2 grid of 8 x 8 cells as tree/<name>.png.
    void writeCellPng(const std::string& name)
    {
        std::vector<std::uint8_t> rgba(32 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // Cells count row by row, so pixel (17, 9) is in cell 1 * 4 + 2 = 6. The colour
                // holds red in its top byte, and the shift 24 - 8 * k takes out red, green, blue
                // and alpha in turn.
                std::uint32_t c = cellColor((y / 8) * 4 + x / 8);
                for (int k = 0; k < 4; ++k)
                    rgba[(static_cast<std::size_t>(y) * 32 + x) * 4 + k] = static_cast<std::uint8_t>(c >> (24 - 8 * k));
            }
        // The name is given without its extension. A failed ASSERT here leaves only this helper,
        // and the calling test carries on.
        ASSERT_TRUE(test::GLTestContext::writePng(tree.root(), name, rgba, 32, 16));
    }
    // The reference points into the atlas's own array, so fetch it again after a setString that
    // may enlarge the atlas.
    static const V3F_C4B_T2F_Quad& quad(LabelAtlas* label, int i) { return label->getTextureAtlas()->getQuads()[i]; }

    test::TempTree tree;
};

TEST_F(LabelAtlasTest, EachByteDrawsItsCell)
{
    LabelAtlas* label = LabelAtlas::create();
    // With '0' as the first character the text selects cells 0, 2, 5 and 7, and four cells of 8
    // make the width of 32.
    ASSERT_TRUE(label->initWithString("0257", makeCellTexture(4, 2, 8, 8), 8, 8, '0'));
    EXPECT_EQ(label->getContentSize(), Size(32, 8));
    EXPECT_EQ(label->getQuadsToDraw(), 4);
    label->setPosition(Vec2(40, 50));
    drawOneFrame(label);
    const int cells[] = {0, 2, 5, 7};
    for (int i = 0; i < 4; ++i) {
        // This samples the middle of each cell: the label starts at (40, 50), so cell 2 is read at
        // x = 40 + 16 + 4 = 60 and y = 54.
        std::uint32_t got = pixelUp(40 + 8 * i + 4, 54);
        EXPECT_TRUE(test::GLTestContext::near(got, cellColor(cells[i]))) << i << " " << std::hex << got;
    }
    // The text ends at x = 72, so x = 76 must still show the black background.
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(40 + 36, 54), 0x000000FFu));
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '0257'>");
}

TEST_F(LabelAtlasTest, BytesWrapAndMultiByteCharactersTakeOneCellPerByte)
{
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("A", makeCellTexture(4, 2, 8, 8), 8, 8, 'B'));
    // 'A' - 'B' wraps to 255: column 3 of row 63, far below the image.
    EXPECT_FLOAT_EQ(quad(label, 0).tl.texCoords.u, 0.75f);
    // The texture is 32 x 16, so u = 3 * 8 / 32 = 0.75 and v = 63 * 8 / 16 = 31.5. The cell number
    // is not limited to the cells the image has, and coordinates beyond 1 are kept.
    EXPECT_FLOAT_EQ(quad(label, 0).tl.texCoords.v, 31.5f);
    EXPECT_FLOAT_EQ(quad(label, 0).br.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(quad(label, 0).br.texCoords.v, 32.0f);

    label->setString("\xC3\xA9"); // one UTF-8 character, two bytes
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getContentSize(), Size(16, 8));
    // The atlas was set up for a single byte, so the longer text has to enlarge it.
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 2);
    EXPECT_FLOAT_EQ(quad(label, 1).tr.vertices.x, 16.0f);
    EXPECT_FLOAT_EQ(quad(label, 1).tr.vertices.y, 8.0f);

    // An empty text keeps the quads and has no width.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 8));
    // What is drawn depends on this count and not on the array, so the quads left over from the
    // longer text do not show.
    EXPECT_EQ(label->getQuadsToDraw(), 0);
    EXPECT_FLOAT_EQ(quad(label, 1).tr.vertices.x, 16.0f);
}

TEST_F(LabelAtlasTest, ColourReachesEveryQuad)
{
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("01", makeCellTexture(4, 2, 8, 8), 8, 8, '0'));
    // Colour and opacity reach the existing quads at once, without a new setString.
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(quad(label, i).bl.colors, Color4B(255, 0, 0, 128));
        EXPECT_EQ(quad(label, i).tr.colors, Color4B(255, 0, 0, 128));
    }
    label->setOpacityModifyRGB(true);
    // Red is 64 and not 128, which is what scaling by 128 / 255 twice gives: 255 becomes 128, then
    // 128 * 128 / 255 is about 64. Alpha stays 128.
    EXPECT_EQ(quad(label, 0).tl.colors, Color4B(64, 0, 0, 128));
}

TEST_F(LabelAtlasTest, RefusesBadSizesAndTextsBeyondTheAtlas)
{
    Texture2D* texture = makeCellTexture(4, 2, 8, 8);
    LabelAtlas* label = LabelAtlas::create();
    EXPECT_FALSE(label->initWithString("0", texture, 0, 8, '0'));
    EXPECT_FALSE(label->initWithString("0", nullptr, 8, 8, '0'));
    // Each byte needs a quad, so this text is one byte longer than the largest atlas can hold.
    const std::string huge(static_cast<std::size_t>(TextureAtlas::kMaxCapacity) + 1, '1');
    EXPECT_FALSE(label->initWithString(huge, texture, 8, 8, '0'));
    // Without a character map there is nothing to show the text with.
    label->setString("12");
    EXPECT_EQ(label->getString(), "");

    // The refused calls above must leave the label fit for a later, valid initialisation.
    ASSERT_TRUE(label->initWithString("12", texture, 8, 8, '0'));
    label->setString(huge);
    // A text that is too long is refused as a whole, and both the old string and its quads stay.
    EXPECT_EQ(label->getString(), "12");
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(LabelAtlas::create("0", "missing.png", 8, 8, '0'), nullptr);
}

TEST_F(LabelAtlasTest, FileAndPropertyListForms)
{
    // The copy in the root serves the direct form, and is also the existing file that the climbing
    // list below points to. The copy under fonts/ is the one the valid list finds beside it.
    writeCellPng("digits");
    tree.makeDir("fonts");
    writeCellPng("fonts/digits");
    LabelAtlas* fromFile = LabelAtlas::create("7", tree.path("digits.png"), 8, 8, '0');
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getItemsPerRow(), 4);

    // Item sizes in the list are pixels: at content scale 2 the cells are 4 points.
    tree.write("fonts/digits.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                     "<key>textureFilename</key><string>digits.png</string>"
                                     "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                                     "<key>firstChar</key><integer>48</integer></dict></plist>\n");
    // The factor matters while the label is created, and it is put back before the ASSERT so that
    // a failure cannot leave it at 2.
    director->setContentScaleFactor(2.0f);
    LabelAtlas* fromList = LabelAtlas::create("12", tree.path("fonts/digits.plist"));
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->getItemWidth(), 4);
    EXPECT_EQ(fromList->getItemHeight(), 4);
    EXPECT_EQ(fromList->getString(), "12");
    // Two cells of 4 points make a width of 8, and the size stays in points although the factor is
    // 1 again.
    EXPECT_EQ(fromList->getContentSize(), Size(8, 4));

    // A list whose texture is missing gives no label.
    tree.write("fonts/broken.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                     "<key>textureFilename</key><string>nothing.png</string>"
                                     "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                                     "</dict></plist>\n");
    EXPECT_EQ(LabelAtlas::create("1", tree.path("fonts/broken.plist")), nullptr);

    // The image name must stay in the list's folder, even when the file it
    // would reach exists.
    tree.write("fonts/climbing.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                       "<key>textureFilename</key><string>../digits.png</string>"
                                       "<key>itemWidth</key><integer>8</integer><key>itemHeight</key>"
                                       "<integer>8</integer></dict></plist>\n");
    EXPECT_EQ(LabelAtlas::create("1", tree.path("fonts/climbing.plist")), nullptr);
}

} // namespace
} // namespace e2d
