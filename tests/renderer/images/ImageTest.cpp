/*
 * Loads PNG, JPEG and TGA files and raw pixels through Image, compares the decoded bytes, and
 * saves images to disk and reads them back. Most inputs are built in memory by the fixtures and go
 * through decode, which yields null on refusal. Several tests use files whose headers promise more
 * than their bytes can hold; there an allocation probe checks that the claim is rejected before a
 * buffer of that size is requested. Premultiplied alpha for PNG is a static setting that changes
 * the decoded bytes, so the fixture restores it around each test.
 */
#include "renderer/images/Image.h"

#include "base/ZipUtils.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "renderer/images/TGALoader.h"
#include "support/AllocationProbe.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>

using e2d::Image;
using PF = e2d::Texture2D::PixelFormat;
namespace fx = e2d::fixtures;

namespace {

struct ImageDeleter {
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// A refused image is released as the pointer goes out of scope, so callers see either a loaded
// image or null.
ImagePtr decode(const fx::Bytes& bytes)
{
    ImagePtr image(new Image());
    if (!image->initWithImageData(bytes.data(), static_cast<std::int64_t>(bytes.size())))
        return nullptr;
    return image;
}

// Copies as many bytes as the image reports, so comparing with the expected bytes also catches a
// wrong length.
fx::Bytes imageBytes(const Image& image)
{
    return fx::Bytes(image.getData(), image.getData() + image.getDataLen());
}

} // namespace

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image::setPNGPremultipliedAlphaEnabled(true);
        Image::setGPUSupport(Image::GPUSupport());
    }
    // Several tests switch premultiplying off. Restoring it here works even when an assertion
    // leaves the test early.
    void TearDown() override { Image::setPNGPremultipliedAlphaEnabled(true); }
};

TEST_F(ImageTest, DetectFormatByLeadingBytes)
{
    struct Case {
        const char* name;
        fx::Bytes bytes;
        Image::Format expected;
    };
    // The version 2 header is 52 bytes and carries its tag at offset 44, not at the start, so
    // detection has to look past the first bytes.
    fx::Bytes pvr2Header(52, 0);
    std::memcpy(&pvr2Header[44], "PVR!", 4);
    // The two JPEG rows differ by one trailing byte: the right signature in a file of just four
    // bytes is still unknown.
    const Case cases[] = {
        {"png", fx::png(fx::pattern(2, 2, 4)), Image::Format::PNG},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"four-byte jpeg start", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"tiff", {'I', 'I', 42, 0, 8}, Image::Format::TIFF},
        {"webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {"pvr2", pvr2Header, Image::Format::PVR},
        {"pkm", fx::pkm(4, 4, fx::Bytes(8, 0)), Image::Format::ETC},
        {"dds", fx::dds("DXT1", 4, 4, 1, fx::Bytes(8, 0)), Image::Format::S3TC},
        {"ktx", fx::ktx(0x8C92, 4, 4, {fx::Bytes(8, 0)}), Image::Format::ATITC},
        {"other", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), c.bytes.size()), c.expected) << c.name;

    // A PKM whose encoded width is 4 more than its width is no PKM.
    fx::Bytes wide = fx::pkm(4, 4, fx::Bytes(8, 0));
    // Byte 9 is the low byte of the big-endian encoded width. That width is the real one rounded
    // up to a multiple of 4, so for 4 it has to be 4.
    wide[9] = 8;
    EXPECT_EQ(Image::detectFormat(wide.data(), wide.size()), Image::Format::UNKNOWN);
}

TEST_F(ImageTest, PngOfEveryColourTypeDecodesToItsRenderFormat)
{
    struct Case {
        int channels;
        int bitDepth;
        PF format;
    };
    // The 16-bit rows expect the same bytes as the 8-bit ones, because the decoder reduces each
    // sample to 8 bits.
    const Case cases[] = {{1, 8, PF::I8},     {1, 16, PF::I8},     {2, 8, PF::AI88},
                          {3, 8, PF::RGB888}, {3, 16, PF::RGB888}, {4, 8, PF::RGBA8888}};
    // With premultiplying on, the colours of the alpha formats would be scaled and no longer equal
    // the pattern.
    Image::setPNGPremultipliedAlphaEnabled(false);
    for (const Case& c : cases) {
        const fx::Pixels pixels = fx::pattern(7, 5, c.channels);
        ImagePtr image = decode(fx::png(pixels, c.bitDepth));
        ASSERT_TRUE(image) << c.channels << "/" << c.bitDepth;
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getWidth(), 7);
        EXPECT_EQ(image->getHeight(), 5);
        EXPECT_EQ(imageBytes(*image), pixels.data) << c.channels << "/" << c.bitDepth;
        EXPECT_FALSE(image->hasPremultipliedAlpha());
    }
}

TEST_F(ImageTest, PalettePngWithTransparencyBecomesPremultipliedRGBA)
{
    const std::vector<std::uint8_t> palette = {200, 100, 0, 10, 20, 30};
    // The alpha table covers only the first palette entry, so the second is opaque. The first is
    // scaled by 128 / 255: 200 becomes 100 and 100 becomes 50.
    ImagePtr image = decode(fx::pngPalette(2, 1, {0, 1}, palette, {128}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(*image), (fx::Bytes{100, 50, 0, 128, 10, 20, 30, 255}));
}

TEST_F(ImageTest, LowBitGreyPngExpandsToBytes)
{
    ImagePtr image = decode(fx::pngLowBitGrey(3, 1, 2, {0, 1, 3}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PF::I8);
    // Two-bit samples run from 0 to 3 and are scaled by 255 / 3 = 85; copied unscaled, they would
    // come out almost black.
    EXPECT_EQ(imageBytes(*image), (fx::Bytes{0, 85, 255}));
}

TEST_F(ImageTest, JpegGreyRgbAndCmykDecode)
{
    const fx::Pixels grey = fx::pattern(16, 8, 1);
    ImagePtr g = decode(fx::jpeg(grey, 100));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getRenderFormat(), PF::I8);
    EXPECT_EQ(g->getDataLen(), 16 * 8);

    // One colour throughout keeps the loss from JPEG small, so a tolerance of 2 is enough.
    fx::Pixels flat;
    flat.width = 16;
    flat.height = 16;
    flat.channels = 3;
    for (int i = 0; i < 256; ++i)
        flat.data.insert(flat.data.end(), {40, 160, 220});
    ImagePtr rgb = decode(fx::jpeg(flat, 100));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->getRenderFormat(), PF::RGB888);
    EXPECT_EQ(rgb->getFileType(), Image::Format::JPG);
    ASSERT_EQ(rgb->getDataLen(), 16 * 16 * 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb->getData()[c], flat.data[c], 2);

    // Four-channel files (stored with inverted inks, as the Adobe marker
    // says) come out as RGB: R = C * K / 255 and so on.
    fx::Pixels cmyk;
    cmyk.width = 16;
    cmyk.height = 16;
    cmyk.channels = 4;
    for (int i = 0; i < 256; ++i)
        cmyk.data.insert(cmyk.data.end(), {200, 100, 50, 128});
    ImagePtr fromCmyk = decode(fx::jpeg(cmyk, 100));
    ASSERT_TRUE(fromCmyk);
    EXPECT_EQ(fromCmyk->getRenderFormat(), PF::RGB888);
    ASSERT_EQ(fromCmyk->getDataLen(), 16 * 16 * 3);
    // The integer divisions give 100, 50 and 25. The tolerance of 3 allows for compression loss in
    // both the ink and the black channel.
    const int expected[3] = {200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(fromCmyk->getData()[c], expected[c], 3) << c;
}

namespace {

// Overwrites a big-endian 16-bit field.
void putBE16(fx::Bytes& b, size_t at, unsigned v)
{
    // High byte first: 16384 is 0x4000 and is stored as 0x40, 0x00. The caller must make sure that
    // at + 1 is inside the buffer.
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}

// Offset of the first JPEG marker 0xFF <code>.
size_t jpegMarker(const fx::Bytes& b, std::uint8_t code)
{
    // Comparing i + 1 with the size, rather than i with size - 1, keeps an empty buffer from
    // wrapping around to a huge unsigned bound.
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code)
            return i;
    return std::string::npos;
}

} // namespace

TEST_F(ImageTest, CutOrOverclaimingJpegFailsWithoutAllocatingTheClaim)
{
    const fx::Bytes whole = fx::jpeg(fx::pattern(64, 64, 3), 90);
    ASSERT_TRUE(decode(whole));

    // Cut in the middle of the entropy-coded data and closed with an EOI.
    fx::Bytes cut(whole.begin(), whole.begin() + whole.size() / 2);
    // With an end marker in place the file looks finished, so the refusal has to come from the
    // missing picture data. The next check covers the cut without one.
    cut.insert(cut.end(), {0xFF, 0xD9});
    EXPECT_FALSE(decode(cut));
    EXPECT_FALSE(decode(fx::Bytes(whole.begin(), whole.begin() + whole.size() / 2))) << "cut without an EOI";

    // A small file whose frame header claims 16384 x 16384 pixels.
    fx::Bytes huge = fx::jpeg(fx::pattern(16, 16, 3), 50);
    const size_t sof = jpegMarker(huge, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come a 2-byte length and a 1-byte precision, which puts the
    // height at 5 and the width at 7.
    putBE16(huge, sof + 5, 16384);
    putBE16(huge, sof + 7, 16384);
    e2dtest::AllocationProbe probe;
    EXPECT_FALSE(decode(huge));
    if (e2dtest::AllocationProbe::available()) {
        // The claimed picture would take 16384 * 16384 * 3 bytes, or 768 MiB; a limit of 8 MiB
        // leaves room for the decoder's own working memory.
        EXPECT_LT(probe.largest(), size_t(8) << 20);
    }
}

TEST_F(ImageTest, JpegIsBelievedOnlyAsFarAsItsBytesCanHoldThePixels)
{
    // Arithmetic coding (and progressive runs of empty blocks) describe a
    // flat image of any size in a few hundred bytes; a baseline file needs
    // at least two bits per block of every component.
    const auto flat = [](int side, int channels) {
        fx::Pixels p;
        p.width = p.height = side;
        p.channels = channels;
        p.data.assign(size_t(side) * side * channels, 90);
        return p;
    };
    struct Case {
        const char* name;
        fx::Bytes file;
        bool decodes;
    };
    // The last two arguments of fx::jpeg choose progressive and arithmetic coding. For scale, a
    // grey 1024 x 1024 picture has 128 * 128 = 16384 blocks, which at two bits each need 4096
    // bytes, far more than the arithmetic file spends on a flat picture. The patterned one has
    // enough bytes to be accepted.
    const Case cases[] = {
        {"arithmetic, flat 1024 x 1024", fx::jpeg(flat(1024, 1), 90, false, true), false},
        {"arithmetic and progressive, flat 1024 x 1024 RGB", fx::jpeg(flat(1024, 3), 90, true, true), false},
        {"arithmetic, a pattern", fx::jpeg(fx::pattern(64, 64, 3), 90, false, true), true},
        {"progressive Huffman, flat 512 x 512", fx::jpeg(flat(512, 1), 90, true, false), true},
        {"baseline, flat 512 x 512 RGB", fx::jpeg(flat(512, 3), 90), true},
    };
    for (const Case& c : cases) {
        e2dtest::AllocationProbe probe;
        ImagePtr image = decode(c.file);
        EXPECT_EQ(image != nullptr, c.decodes) << c.name << ", " << c.file.size() << " bytes";
        if (!c.decodes && e2dtest::AllocationProbe::available()) {
            // The grey picture alone would need exactly 1 MiB, so a strict bound catches even that
            // output buffer.
            EXPECT_LT(probe.largest(), size_t(1) << 20) << c.name;
        }
    }
}

TEST_F(ImageTest, PngClaimingMoreThanItsDataIsRefusedBeforeAllocating)
{
    fx::Bytes file = fx::png(fx::pattern(4, 4, 4));
    // IHDR is the first chunk: width and height at 16 and 20, CRC after the 13 data bytes.
    const std::uint32_t side = 16384;
    // Writes 16384 as four big-endian bytes into both fields; at 4 bytes per pixel the file then
    // claims 1 GiB.
    for (size_t at : {size_t(16), size_t(20)})
        for (int i = 0; i < 4; ++i)
            file[at + i] = std::uint8_t(side >> (24 - 8 * i));
    // The CRC covers the 4-byte chunk type and the 13 data bytes, 17 in all from offset 12. It has
    // to match the new size, or the file would be refused for its checksum and the size check
    // would not be reached.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        file[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    e2dtest::AllocationProbe probe;
    EXPECT_FALSE(decode(file));
    if (e2dtest::AllocationProbe::available()) {
        EXPECT_LT(probe.largest(), size_t(1) << 20);
    }
}

TEST_F(ImageTest, TgaTypesAndDepthsDecode)
{
    // File order: bottom row first unless the descriptor says otherwise; BGR.
    const fx::Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* name;
        int type, depth;
        bool top;
        int id, cmap;
        fx::Bytes file;
        PF format;
        fx::Bytes expected;
    };
    // Rows come out in file order unless top is set, in which case the two rows trade places.
    // 24-bit and 32-bit pixels also swap blue and red, so 1, 2, 3 becomes 3, 2, 1, while 16-bit
    // and grey bytes pass through. The RLE rows list their pixels unpacked and expect the same
    // result as plain ones.
    const Case cases[] = {
        {"32-bit", 2, 32, false, 0, 0, bgra, PF::RGBA8888, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
        {"32-bit flipped",
         2,
         32,
         true,
         0,
         0,
         bgra,
         PF::RGBA8888,
         {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
        {"24-bit with ID and colour map",
         2,
         24,
         false,
         5,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         PF::RGB888,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {"16-bit", 2, 16, false, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}, PF::RGB5A1, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey", 3, 8, false, 0, 0, {9, 8, 7, 6}, PF::I8, {9, 8, 7, 6}},
        {"rle 24-bit",
         10,
         24,
         false,
         0,
         0,
         {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6},
         PF::RGB888,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}},
        {"rle 32-bit flipped",
         10,
         32,
         true,
         0,
         0,
         bgra,
         PF::RGBA8888,
         {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
    };
    for (const Case& c : cases) {
        fx::TgaOptions o;
        o.type = c.type;
        o.topOrigin = c.top;
        // An ID field and a colour map sit between header and pixels; both must be skipped even
        // though true-colour pixels do not use the map.
        o.idLength = c.id;
        o.colorMapEntries = c.cmap;
        ImagePtr image = decode(fx::tga(2, 2, c.depth, c.file, o));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->getFileType(), Image::Format::TGA) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(imageBytes(*image), c.expected) << c.name;
    }
}

TEST_F(ImageTest, TgaRefusals)
{
    fx::TgaOptions mapped;
    mapped.type = 1;
    // 22 is the 18-byte header plus four pixel bytes. The file is a temporary that ends with this
    // declaration, so afterwards only the returned info may be read. That info carries the error
    // status, and destroyTGAImage frees it.
    std::unique_ptr<e2d::TGAInfo, void (*)(e2d::TGAInfo*)> info(
        e2d::tgaLoadBuffer(fx::tga(2, 2, 8, fx::Bytes(4, 0), mapped).data(), 22), e2d::destroyTGAImage);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, e2d::TGA_ERROR_INDEXED_COLOR);

    fx::TgaOptions plain;
    const fx::Bytes full = fx::tga(4, 4, 32, fx::Bytes(64, 7), plain);
    // 4 x 4 pixels at 32 bits need all 64 bytes; uncompressed data short by one byte is refused,
    // not padded.
    EXPECT_FALSE(decode(fx::Bytes(full.begin(), full.end() - 1))) << "pixels short by one byte";
    fx::TgaOptions withMap;
    withMap.colorMapEntries = 200;
    fx::Bytes mapPastEnd = fx::tga(1, 1, 32, fx::Bytes(4, 0), withMap);
    // Leaves 100 bytes after the header for a map of 200 entries, which cannot fit even at one
    // byte each.
    mapPastEnd.resize(18 + 100);
    EXPECT_FALSE(decode(mapPastEnd)) << "colour map past the end";
    EXPECT_FALSE(decode(fx::tga(2, 2, 8, fx::Bytes(4, 0), plain))) << "8-bit true colour";
    fx::TgaOptions rle;
    rle.type = 10;
    // 32767 * 32767 pixels at 4 bytes come to 4,294,705,156 bytes, more than a signed 32-bit size
    // can hold.
    fx::Bytes hugeRle = fx::tga(0x7FFF, 0x7FFF, 32, fx::Bytes(4, 0), rle);
    EXPECT_FALSE(decode(hugeRle)) << "dimensions over the pixel limit";
}

TEST_F(ImageTest, TgaHeadersAreJudgedBeforeAllocating)
{
    // One probe watches all three refusals, so the bound at the end applies to the largest request
    // any of them made, fixtures included.
    e2dtest::AllocationProbe probe;
    // 20 bytes: a header of 4 x 4 pixels at 248 bits and two pixel bytes.
    fx::TgaOptions plain;
    EXPECT_FALSE(decode(fx::tga(4, 4, 248, fx::Bytes(2, 1), plain))) << "248-bit pixels";
    fx::TgaOptions grey;
    grey.type = 3;
    EXPECT_FALSE(decode(fx::tga(2, 2, 32, fx::Bytes(16, 1), grey))) << "32-bit grey";
    // A few hundred bytes of run packets cannot fill 16384 x 16384 pixels.
    fx::TgaOptions rle;
    rle.type = 10;
    fx::Bytes runs;
    // A run packet covers at most 128 pixels, so 74 of them reach 9472 of the 268,435,456 claimed.
    for (int i = 0; i < 74; ++i)
        runs.insert(runs.end(), {0xFF, 1, 2, 3});
    const fx::Bytes hugeRle = fx::tga(16384, 16384, 24, runs, rle);
    EXPECT_LT(hugeRle.size(), 400u);
    EXPECT_FALSE(decode(hugeRle));
    if (e2dtest::AllocationProbe::available()) {
        EXPECT_LT(probe.largest(), size_t(1) << 20);
    }
}

TEST_F(ImageTest, EmptyOrOverclaimingWrappersAreRefused)
{
    // A valid gzip stream of nothing: refused, and nothing is left allocated.
    EXPECT_FALSE(decode(fx::gzip({})));
    // A CCZ header claiming far more than its stream could inflate to.
    fx::Bytes ccz = fx::ccz(fx::png(fx::pattern(2, 2, 3)), false);
    // Byte 12 is the top byte of the big-endian length. Deflate shrinks data by roughly a thousand
    // to one at best, so a stream this small cannot yield the claimed size.
    ccz[12] = 0x08; // 128 MiB and more, under the inflate limit
    e2dtest::AllocationProbe probe;
    EXPECT_FALSE(decode(ccz));
    if (e2dtest::AllocationProbe::available()) {
        EXPECT_LT(probe.largest(), size_t(1) << 20);
    }
}

TEST_F(ImageTest, TruncatedRleKeepsWhatWasDecoded)
{
    fx::TgaOptions rle;
    rle.type = 10;
    fx::Bytes file = fx::tga(2, 2, 24, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, rle);
    // All four pixels are equal and form one run. The cut leaves one of the three bytes of its
    // value, so no pixel can be written.
    file.resize(file.size() - 2); // the run's pixel value is cut
    ImagePtr image = decode(file);
    ASSERT_TRUE(image);
    // Unlike uncompressed data, a short run-length stream still loads; the pixels it did not reach
    // are zero.
    EXPECT_EQ(imageBytes(*image), fx::Bytes(12, 0));
}

TEST_F(ImageTest, GzipZlibAndCCZWrappersUnwrap)
{
    // The key has to be set before the encrypted CCZ is read.
    e2d::ZipUtils::setPvrEncryptionKey(1, 2, 3, 4);
    const fx::Pixels pixels = fx::pattern(5, 3, 3);
    const fx::Bytes file = fx::png(pixels);
    for (const fx::Bytes& wrapped : {fx::gzip(file), fx::ccz(file, false), fx::ccz(file, true)}) {
        ImagePtr image = decode(wrapped);
        ASSERT_TRUE(image);
        EXPECT_EQ(imageBytes(*image), pixels.data);
    }
    // A bare zlib stream is not a container the loader unwraps.
    EXPECT_FALSE(decode(fx::zlib(file)));
    fx::Bytes badCCZ = fx::ccz(file, false);
    // The header is intact here, so the failure has to be noticed while inflating the shortened
    // stream.
    badCCZ.resize(badCCZ.size() - 10);
    EXPECT_FALSE(decode(badCCZ));
}

TEST_F(ImageTest, TiffAndWebpAreRefused)
{
    // Detection knows the signatures of both formats, as the first test shows, yet loading them
    // fails, as does empty input.
    EXPECT_FALSE(decode({'I', 'I', 42, 0, 8, 0, 0, 0}));
    EXPECT_FALSE(decode({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0, 0}));
    EXPECT_FALSE(decode({}));
}

TEST_F(ImageTest, RawDataCopiesRGBA)
{
    const fx::Bytes pixels = fx::pattern(3, 2, 4).data;
    Image image;
    // A zero width is refused, and so is one byte less than 3 * 2 * 4 = 24. Neither failure spoils
    // the object, which loads properly on the third call.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), pixels.size(), 0, 2, 8));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), pixels.size() - 1, 3, 2, 8));
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 3, 2, 8, true));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(image), pixels);
    // The 8 passed in is bits per channel; four channels make 32 bits per pixel.
    EXPECT_EQ(image.getBitPerPixel(), 32);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());
}

TEST_F(ImageTest, SaveWritesPngOrJpegThroughATemporaryFile)
{
    e2d::test::TempTree tree;
    // The file is read back and compared byte for byte, which works only if the loader does not
    // multiply the colours by alpha.
    Image::setPNGPremultipliedAlphaEnabled(false);
    const fx::Pixels pixels = fx::pattern(6, 4, 4);
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data.data(), pixels.data.size(), 6, 4, 8));

    // The upper-case extension has to select PNG as well. Passing false keeps the alpha channel,
    // so the file comes back as RGBA.
    ASSERT_TRUE(image.saveToFile(tree.path("shot.PNG"), false));
    ImagePtr png = decode([&] {
        const std::string s = e2d::test::TempTree::read(tree.path("shot.PNG"));
        return fx::Bytes(s.begin(), s.end());
    }());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getFileType(), Image::Format::PNG);
    EXPECT_EQ(png->getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(imageBytes(*png), pixels.data);

    ASSERT_TRUE(image.saveToFile(tree.path("shot.jpg"), false));
    const std::string jpg = e2d::test::TempTree::read(tree.path("shot.jpg"));
    ImagePtr jpeg = decode(fx::Bytes(jpg.begin(), jpg.end()));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->getFileType(), Image::Format::JPG);
    // JPEG has no alpha, so the same four-channel image comes back with three; lossy pixels are
    // not compared.
    EXPECT_EQ(jpeg->getRenderFormat(), PF::RGB888);

    // A save into a folder that does not exist must fail without creating the folder or leaving a
    // file.
    EXPECT_FALSE(image.saveToFile(tree.path("missing-folder/shot.png"), false));
    EXPECT_FALSE(e2d::test::TempTree::exists(tree.path("missing-folder/shot.png")));
    Image empty;
    EXPECT_FALSE(empty.saveToFile(tree.path("empty.png")));
}

// Saves killed before their rename, in an earlier run, left their
// temporary files; the next save of each file removes them.
TEST_F(ImageTest, WhatASaveKilledMidwayLeftGoesAtTheNextSave)
{
    e2d::test::TempTree tree;
    const fx::Pixels pixels = fx::pattern(6, 4, 4);
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data.data(), pixels.data.size(), 6, 4, 8));
    // These stand in for leftovers of another run. This process never made them, so the save has
    // to find them by their names.
    for (const char* name : {"shot.png", "shot.jpg"})
        tree.write(std::string(name) + ".tmp.7.0", "half a picture");
    for (const char* name : {"shot.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = tree.path(name);
        ASSERT_TRUE(image.saveToFile(path, false));
        EXPECT_FALSE(e2d::test::TempTree::exists(path + ".tmp.7.0"));
        const std::string saved = e2d::test::TempTree::read(path);
        // Decoding the result shows that the clean-up removed the leftover and not the new
        // picture.
        EXPECT_TRUE(decode(fx::Bytes(saved.begin(), saved.end())));
    }
}

TEST_F(ImageTest, SavingPremultipliedPixelsToPngRestoresStraightAlpha)
{
    e2d::test::TempTree tree;
    const fx::Bytes premultiplied = {100, 50, 0, 128};
    Image image;
    ASSERT_TRUE(image.initWithRawData(premultiplied.data(), 4, 1, 1, 8, true));
    ASSERT_TRUE(image.saveToFile(tree.path("p.png"), false));
    // Switched off for reading back; otherwise the loader would premultiply the pixels again and
    // hide what the file holds.
    Image::setPNGPremultipliedAlphaEnabled(false);
    const std::string s = e2d::test::TempTree::read(tree.path("p.png"));
    ImagePtr back = decode(fx::Bytes(s.begin(), s.end()));
    ASSERT_TRUE(back);
    // Saving divides by alpha and rounds to nearest: 100 * 255 / 128 = 199.2 gives 199, and 50 *
    // 255 / 128 = 99.6 gives 100. The round trip is not exact, as a straight 200 also
    // premultiplies to 100.
    EXPECT_EQ(imageBytes(*back), (fx::Bytes{199, 100, 0, 128}));
}

TEST_F(ImageTest, FilesAreReadThroughFileUtils)
{
    e2d::test::TempTree tree;
    const fx::Pixels pixels = fx::pattern(3, 3, 3);
    const fx::Bytes file = fx::png(pixels);
    tree.write("res/pic.png", std::string(file.begin(), file.end()));
    // The root is changed before the old instance is dropped, so the next getInstance starts with
    // it and without earlier search paths.
    e2d::FileUtilsLinux::setResourceRoot(tree.root());
    e2d::FileUtils::destroyInstance();
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    files->addSearchPath("res/");

    Image byName;
    ASSERT_TRUE(byName.initWithImageFile("pic.png"));
    EXPECT_EQ(byName.getFilePath(), tree.path("res/pic.png"));
    EXPECT_EQ(imageBytes(byName), pixels.data);

    Image threadSafe;
    // The thread-safe variant takes a full path and does no lookup, so the bare name that worked
    // above is refused below.
    EXPECT_TRUE(threadSafe.initWithImageFileThreadSafe(tree.path("res/pic.png")));
    Image relative;
    EXPECT_FALSE(relative.initWithImageFileThreadSafe("pic.png"));
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("nothing.png"));

    fx::TgaOptions o;
    const fx::Bytes tga = fx::tga(1, 1, 24, {1, 2, 3}, o);
    tree.write("res/map.tga", std::string(tga.begin(), tga.end()));
    // The name is resolved through the search path too. The single BGR pixel 1, 2, 3 comes out as
    // RGB, so its first byte is 3.
    e2d::TGAInfo* info = e2d::loadTGAFromFile("map.tga");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->imageData[0], 3);
    // The caller owns the returned info and must free it. A file that is not found gives null, not
    // an info with an error status.
    e2d::destroyTGAImage(info);
    EXPECT_EQ(e2d::loadTGAFromFile("none.tga"), nullptr);

    // Drops the instance that knows the temporary folder and puts the root back, so later tests do
    // not search a directory that is gone.
    e2d::FileUtils::destroyInstance();
    e2d::FileUtilsLinux::setResourceRoot("res/");
}
