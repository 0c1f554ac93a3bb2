/*
 * Feeds hand-built compressed blocks to the ETC1, S3TC, ATITC and PVRTC decoders and compares
 * chosen output pixels with values worked out by hand. A test passes raw block bytes and a buffer
 * it has sized itself to a decoder, then picks pixels out of that buffer, through decoderPixel
 * where the output has four bytes per pixel. Besides colours, the tests pin down the edges of the
 * interface: partial blocks, refused pixel sizes and dimensions, an empty image, and the byte
 * counts reported for encoded data.
 */
#include "renderer/images/ATITCDecoder.h"
#include "renderer/images/Etc1Decoder.h"
#include "renderer/images/PVRTCDecoder.h"
#include "renderer/images/S3TCDecoder.h"

#include "fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace fx = e2d::fixtures;

namespace {

using Rgba = std::array<int, 4>;

// Assumes four bytes per pixel and no padding between rows, so width must be the width given to
// the decoder. In a 4-pixel-wide image, (3, 2) starts at byte (2 * 4 + 3) * 4 = 44.
Rgba decoderPixel(const std::vector<std::uint8_t>& out, int width, int x, int y)
{
    const std::uint8_t* p = out.data() + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Individual mode, no flip: left half 136/68/0 and right half 255/0/204
// before the modifiers of tables 0 (+-2, +-8) and 1 (+-5, +-17); pixel (0, 1)
// takes index 3 (-8).
const fx::Bytes kEtcIndividual = {0x8F, 0x40, 0x0C, 0x04, 0x00, 0x02, 0x00, 0x02};
// Differential mode, flipped: top half 165/0/255, bottom half 156/24/222,
// tables 2 (+9) and 7 (+47), every index 0.
const fx::Bytes kEtcDifferential = {0xA7, 0x03, 0xFC, 0x5F, 0, 0, 0, 0};

} // namespace

TEST(Etc1Decoder, IndividualAndDifferentialBlocks)
{
    std::vector<std::uint8_t> out(4 * 4 * 3);
    ASSERT_EQ(e2d::etc1_decode_image(kEtcIndividual.data(), out.data(), 4, 4, 3, 12), 0);
    // Captures out by reference, so the same lambda reads the second decode too. Its 12 must match
    // the stride passed to the decoder.
    auto px = [&](int x, int y) {
        return std::array<int, 3>{out[y * 12 + x * 3], out[y * 12 + x * 3 + 1], out[y * 12 + x * 3 + 2]};
    };
    // Index 0 adds the small modifier of table 0: 136 + 2, 68 + 2, 0 + 2.
    EXPECT_EQ(px(0, 0), (std::array<int, 3>{138, 70, 2}));
    // The large negative modifier gives 136 - 8 and 68 - 8, while 0 - 8 clamps to 0.
    EXPECT_EQ(px(0, 1), (std::array<int, 3>{128, 60, 0}));
    // The right half uses table 1: 255 + 5 clamps to 255, 0 + 5 = 5, 204 + 5 = 209.
    EXPECT_EQ(px(3, 3), (std::array<int, 3>{255, 5, 209}));

    // In differential mode the second colour is a signed offset from the first: red 20 - 1 = 19,
    // green 0 + 3 = 3, blue 31 - 4 = 27. Five-bit values widen by repeating their top bits below,
    // so 20 becomes 160 + 5 = 165 and 19 becomes 152 + 4 = 156.
    ASSERT_EQ(e2d::etc1_decode_image(kEtcDifferential.data(), out.data(), 4, 4, 3, 12), 0);
    // With the flip bit the halves lie one above the other, so y = 1 belongs to the first: 165 +
    // 9, 0 + 9, and 255 + 9 clamped.
    EXPECT_EQ(px(3, 1), (std::array<int, 3>{174, 9, 255}));
    // Row 2 starts the bottom half: 156 + 47, 24 + 47, and 222 + 47 clamped to 255.
    EXPECT_EQ(px(0, 2), (std::array<int, 3>{203, 71, 255}));
}

TEST(Etc1Decoder, PixelSizesStrideAndPartialBlocks)
{
    std::vector<std::uint8_t> out(4 * 4 * 2, 0xEE);
    ASSERT_EQ(e2d::etc1_decode_image(kEtcIndividual.data(), out.data(), 4, 4, 2, 8), 0);
    // (138, 70, 2) as RGB565, low byte first.
    EXPECT_EQ(out[0], ((70 >> 2) << 5 | (2 >> 3)) & 0xFF);
    // Red keeps its top five bits, 136, and the top three bits of green add 2, giving 138. The low
    // byte is 17 << 5 cut to eight bits, which is 32.
    EXPECT_EQ(out[1], (138 & 0xF8) | (70 >> 5));

    std::vector<std::uint8_t> untouched(16, 0x11);
    // A pixel size of 4 is refused with -1, and the fill value shows that nothing was written.
    EXPECT_EQ(e2d::etc1_decode_image(kEtcIndividual.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 0x11));

    // 6 x 6 reads 4 blocks and writes only the visible 36 pixels.
    fx::Bytes blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), kEtcDifferential.begin(), kEtcDifferential.end());
    // Each side rounds up to whole blocks: 6 becomes 8, so 2 x 2 blocks of 8 bytes make 32.
    EXPECT_EQ(e2d::etc1EncodedDataSize(6, 6), 32u);
    // The 8 extra bytes are a guard: they must keep 0x11 after the decode, or the hidden part of
    // an edge block was written past the image.
    std::vector<std::uint8_t> image(6 * 6 * 3 + 8, 0x11);
    ASSERT_EQ(e2d::etc1_decode_image(blocks.data(), image.data(), 6, 6, 3, 18), 0);
    for (size_t i = 6 * 6 * 3; i < image.size(); ++i)
        EXPECT_EQ(image[i], 0x11);
    // A height of 0 counts as success, not as an error.
    EXPECT_EQ(e2d::etc1_decode_image(blocks.data(), image.data(), 6, 0, 3, 18), 0);
}

TEST(S3TCDecoder, Dxt1FourAndThreeColourModes)
{
    // Red and blue endpoints, indices 0, 1, 2, 3 along each row.
    const fx::Bytes four = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<std::uint8_t> out(64);
    e2d::s3tc_decode(four.data(), out.data(), 4, 4, e2d::S3TCDecodeFlag::DXT1);
    // The first endpoint, 0xF800, is numerically greater than the second, 0x001F, which selects
    // the four-colour mode. 0xE4 holds the indices 0, 1, 2, 3 from its low bits upwards, one byte
    // per row.
    EXPECT_EQ(decoderPixel(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 1, 0), (Rgba{0, 0, 248, 255}));
    // The expected thirds are approximate: (2 * 248) * 21 >> 6 = 162 and 248 * 21 >> 6 = 81, where
    // exact division would give 165 and 82.
    EXPECT_EQ(decoderPixel(out, 4, 2, 0), (Rgba{162, 0, 81, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 3, 2), (Rgba{81, 0, 162, 255}));

    // Equal green endpoints: three-colour mode, index 3 is transparent black.
    const fx::Bytes three = {0xE0, 0x07, 0xE0, 0x07, 0xE4, 0xE4, 0xE4, 0xE4};
    e2d::s3tc_decode(three.data(), out.data(), 4, 4, e2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(decoderPixel(out, 4, 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 2, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 3, 1), (Rgba{0, 0, 0, 0}));
}

TEST(S3TCDecoder, Dxt3AndDxt5Alpha)
{
    const fx::Bytes color = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    // DXT3 stores four alpha bits per pixel, low half of each byte first. Row 0 therefore reads F,
    // 0, 0, F, and the top half of the last byte gives pixel (3, 3) the value 8, scaled by 17 to
    // 136.
    fx::Bytes dxt3 = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0x80};
    dxt3.insert(dxt3.end(), color.begin(), color.end());
    std::vector<std::uint8_t> out(64);
    e2d::s3tc_decode(dxt3.data(), out.data(), 4, 4, e2d::S3TCDecodeFlag::DXT3);
    EXPECT_EQ(decoderPixel(out, 4, 0, 0)[3], 255);
    EXPECT_EQ(decoderPixel(out, 4, 1, 0)[3], 0);
    EXPECT_EQ(decoderPixel(out, 4, 3, 0)[3], 255);
    EXPECT_EQ(decoderPixel(out, 4, 3, 3)[3], 8 * 17);

    // a0 = 10 < a1 = 200: index 6 is 0, 7 is 255, 2 is (4 a0 + a1) / 5.
    // Pixels 0, 1, 2 take indices 6, 7, 2.
    const std::uint64_t indices = 6 | (7 << 3) | (2 << 6);
    fx::Bytes dxt5 = {10, 200};
    // Writes the 48 index bits low byte first, right after the two alpha endpoints. The colour
    // part must follow at byte 8.
    for (int i = 0; i < 6; ++i)
        dxt5.push_back(std::uint8_t(indices >> (8 * i)));
    dxt5.insert(dxt5.end(), color.begin(), color.end());
    e2d::s3tc_decode(dxt5.data(), out.data(), 4, 4, e2d::S3TCDecodeFlag::DXT5);
    EXPECT_EQ(decoderPixel(out, 4, 0, 0)[3], 0);
    EXPECT_EQ(decoderPixel(out, 4, 1, 0)[3], 255);
    // (40 + 200) / 5 = 48. With a0 greater than a1 the block would use the eight-value ramp, and
    // indices 6 and 7 would no longer mean 0 and 255.
    EXPECT_EQ(decoderPixel(out, 4, 2, 0)[3], (4 * 10 + 200) / 5);
    EXPECT_EQ(decoderPixel(out, 4, 3, 0)[3], 10);
    // Colour alpha of DXT5 comes only from the alpha part.
    EXPECT_EQ(decoderPixel(out, 4, 0, 0)[1], 255);
}

TEST(S3TCDecoder, OnlyWholeBlocksAreDecoded)
{
    const fx::Bytes block = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::vector<std::uint8_t> small(2 * 2 * 4, 0);
    // 2 x 2 contains no whole block, so the buffer stays zero.
    e2d::s3tc_decode(block.data(), small.data(), 2, 2, e2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(small, std::vector<std::uint8_t>(16, 0));
    std::vector<std::uint8_t> six(6 * 6 * 4, 0);
    // The input holds just one block, while covering 6 x 6 completely would take four. Only the
    // top left 4 x 4 pixels may be decoded; column 4 and row 4 keep their zeros.
    e2d::s3tc_decode(block.data(), six.data(), 6, 6, e2d::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(decoderPixel(six, 6, 3, 3), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(decoderPixel(six, 6, 4, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(decoderPixel(six, 6, 0, 4), (Rgba{0, 0, 0, 0}));
}

TEST(ATITCDecoder, BothColourModesAndAlpha)
{
    // c0 = 0x001F: byte 0 = 31 * 8, and its green takes bits 4..9, so 1 * 4;
    // c1 = 0xF800: byte 2 = 31 * 8. Indices 0..3.
    const fx::Bytes plain = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<std::uint8_t> out(64);
    e2d::atitc_decode(plain.data(), out.data(), 4, 4, e2d::ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(decoderPixel(out, 4, 0, 0), (Rgba{248, 4, 0, 255}));
    // Index 1 is two parts c0 and one part c1, with a third taken as * 21 >> 6: 162, 2 and 81.
    EXPECT_EQ(decoderPixel(out, 4, 1, 0), (Rgba{(2 * 248) * 21 >> 6, (2 * 4) * 21 >> 6, 248 * 21 >> 6, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 3, 0), (Rgba{0, 0, 248, 255}));

    // Bit 15 of c0 set: black transparent, C0 - C1 / 4, C0, C1.
    const fx::Bytes alternate = {0x1F, 0x80, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    e2d::atitc_decode(alternate.data(), out.data(), 4, 4, e2d::ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(decoderPixel(out, 4, 0, 0), (Rgba{0, 0, 0, 0}));
    // The subtraction wraps in eight bits instead of clamping: 0 - 62 becomes 194.
    EXPECT_EQ(decoderPixel(out, 4, 1, 0), (Rgba{248, 4, (0 - 248 / 4) & 0xFF, 255}));
    EXPECT_EQ(decoderPixel(out, 4, 2, 0), (Rgba{248, 4, 0, 255}));

    // 0xFF makes the first two pixels opaque; the zero bytes leave the rest at alpha 0.
    fx::Bytes explicitAlpha = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    explicitAlpha.insert(explicitAlpha.end(), plain.begin(), plain.end());
    e2d::atitc_decode(explicitAlpha.data(), out.data(), 4, 4, e2d::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(decoderPixel(out, 4, 1, 0)[3], 255);
    EXPECT_EQ(decoderPixel(out, 4, 2, 0)[3], 0);
}

TEST(PVRTCDecoder, SolidBlocksInBothModes)
{
    struct Case {
        const char* name;
        bool twoBit;
        std::uint32_t modulation;
        bool modeFlag;
        Rgba expected;
    };
    // Colour A is pure green, colour B pure red.
    const Case cases[] = {
        {"4-bit all A", false, 0x00000000u, false, {0, 255, 0, 255}},
        {"4-bit all B", false, 0xFFFFFFFFu, false, {255, 0, 0, 255}},
        {"4-bit 3/8", false, 0x55555555u, false, {(255 * 3 + 4) / 8, (255 * 5 + 4) / 8, 0, 255}},
        {"4-bit punch-through", false, 0xAAAAAAAAu, true, {(255 * 4 + 4) / 8, (255 * 4 + 4) / 8, 0, 0}},
        {"2-bit all B", true, 0xFFFFFFFFu, false, {255, 0, 0, 255}},
        {"2-bit all A", true, 0x00000000u, false, {0, 255, 0, 255}},
        {"2-bit interpolated A", true, 0x00000000u, true, {0, 255, 0, 255}},
        {"2-bit interpolated B", true, 0xFFFFFFFFu, true, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        // A block covers 8 x 4 pixels in 2-bit mode and 4 x 4 in 4-bit mode, so both sizes give a
        // 2 x 2 grid of blocks.
        const int width = c.twoBit ? 16 : 8, height = 8;
        fx::Bytes data;
        for (int i = 0; i < 4; ++i) {
            // PVRTC blends colours across neighbouring blocks. Four identical blocks make that
            // blend constant, so every pixel has one expected value and the storage order of the
            // blocks does not matter.
            const fx::Bytes block = fx::pvrtcBlock(0, 31, 0, 31, 0, 0, c.modulation, c.modeFlag);
            data.insert(data.end(), block.begin(), block.end());
        }
        ASSERT_EQ(e2d::pvrtcEncodedDataSize(width, height, c.twoBit), data.size());
        std::vector<std::uint8_t> out(size_t(width) * height * 4);
        // The result is the number of input bytes used, 4 blocks of 8.
        ASSERT_EQ(e2d::PVRTDecompressPVRTC(data.data(), width, height, out.data(), c.twoBit), 32) << c.name;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(decoderPixel(out, width, x, y), c.expected) << c.name << " at " << x << "," << y;
    }
}

TEST(PVRTCDecoder, SmallLevelsUseTheMinimumGridAndNonPowersOfTwoAreRefused)
{
    fx::Bytes data;
    for (int i = 0; i < 4; ++i) {
        const fx::Bytes block = fx::pvrtcBlock(31, 0, 0, 0, 0, 31, 0, false);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<std::uint8_t> one(4);
    // Even a 1 x 1 image uses the full 2 x 2 grid, hence 32 bytes. Modulation 0 selects colour A,
    // here red.
    ASSERT_EQ(e2d::PVRTDecompressPVRTC(data.data(), 1, 1, one.data(), 0), 32);
    EXPECT_EQ(one, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    std::vector<std::uint8_t> untouched(6 * 4 * 4, 9);
    // A width of 6 is refused with 0 and the output stays as it was.
    EXPECT_EQ(e2d::PVRTDecompressPVRTC(data.data(), 6, 4, untouched.data(), 0), 0);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(6 * 4 * 4, 9));
}

TEST(PVRTCDecoder, InterpolatedTwoBitPixelsAverageTheirNeighbours)
{
    // Horizontal mode (bit 0 set, bit 20 clear). Stored values alternate
    // 8 and 0 along each row, so every filled-in pixel between them is 4.
    // Row 0 stores x = 0, 2, 4, 6 with 2-bit values 3, 0, 3, 0 (bit 0 doubles
    // as the flag and reads as bit 1); row 1 stores x = 1, 3, 5, 7 likewise.
    std::uint32_t modulation = 0;
    // Even positions get 3 and odd ones 0, so every stored row of four reads 3, 0, 3, 0.
    for (int value = 0; value < 16; ++value)
        modulation |= std::uint32_t(value % 2 == 0 ? 3 : 0) << (2 * value);
    modulation &= ~(1u << 20); // value 10 keeps its low bit from bit 21
    fx::Bytes data;
    for (int i = 0; i < 4; ++i) {
        const fx::Bytes block = fx::pvrtcBlock(0, 31, 0, 31, 0, 0, modulation, true);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<std::uint8_t> out(16 * 8 * 4);
    ASSERT_EQ(e2d::PVRTDecompressPVRTC(data.data(), 16, 8, out.data(), 1), 32);
    EXPECT_EQ(decoderPixel(out, 16, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(decoderPixel(out, 16, 2, 0), (Rgba{0, 255, 0, 255}));
    // The stored neighbours 8 and 0 average to 4, and (255 * 4 + 4) / 8 = 128 in red and green.
    // The pixel below, (1, 1), stores 8, so averaging vertically would give a different colour.
    EXPECT_EQ(decoderPixel(out, 16, 1, 0), (Rgba{128, 128, 0, 255}));
}
