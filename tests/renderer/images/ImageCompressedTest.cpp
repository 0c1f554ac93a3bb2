/*
 * Feeds PVR, PKM, DDS and KTX files built in memory to Image and checks the format, level sizes
 * and pixels that come out. Image consults a static record of GPU support: without the matching
 * flag most compressed data is decoded to plain pixels, and with it the blocks are kept as they
 * are, so many tests load the same file under both settings. The fixture resets that record around
 * each test. The last test damages intact files, PNG and JPEG among them, and expects each to be
 * refused.
 */
#include "renderer/images/Image.h"

#include "fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using e2d::Image;
using PF = e2d::Texture2D::PixelFormat;
namespace fx = e2d::fixtures;

namespace {

// Image is reference counted, so the owner gives its reference back instead of deleting the
// object.
struct CompressedImageDeleter {
    void operator()(Image* image) const { image->release(); }
};
using CompressedImagePtr = std::unique_ptr<Image, CompressedImageDeleter>;

// Returns null when loading fails; the image that failed is released on the way out, so tests can
// check success with the pointer alone.
CompressedImagePtr decodeCompressed(const fx::Bytes& bytes)
{
    CompressedImagePtr image(new Image());
    if (!image->initWithImageData(bytes.data(), static_cast<std::int64_t>(bytes.size())))
        return nullptr;
    return image;
}

// Fills count blocks by wrapping the index around the block length; an empty block gives an empty
// result, since the loop then never runs.
fx::Bytes repeatBlock(const fx::Bytes& block, int count)
{
    fx::Bytes out(block.size() * static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = block[i % block.size()];
    return out;
}

} // namespace

class ImageCompressedTest : public ::testing::Test {
protected:
    // The support record is static and outlives a test, so it is reset both before and after;
    // otherwise one test's flags would decide how the next one decodes.
    void SetUp() override { Image::setGPUSupport(Image::GPUSupport()); }
    void TearDown() override
    {
        Image::setGPUSupport(Image::GPUSupport());
        Image::setPVRImagesHavePremultipliedAlpha(false);
    }
    // Replaces the whole record, so a flag set by an earlier call is lost and just this one
    // differs from the defaults.
    static void withGPU(bool Image::GPUSupport::*flag)
    {
        Image::GPUSupport s;
        s.*flag = true;
        Image::setGPUSupport(s);
    }
};

TEST_F(ImageCompressedTest, Pvr2EveryChannelFormatKeepsItsPixels)
{
    struct Case {
        unsigned code;
        PF format;
        int bytesPerPixel;
    };
    const Case cases[] = {{0x12, PF::RGBA8888, 4}, {0x10, PF::RGBA4444, 2}, {0x11, PF::RGB5A1, 2},
                          {0x13, PF::RGB565, 2},   {0x15, PF::RGB888, 3},   {0x1B, PF::A8, 1},
                          {0x16, PF::I8, 1},       {0x17, PF::AI88, 2}};
    // The setting marks PVR version 2 images as premultiplied whatever their format, which is why
    // even RGB565 is expected to report it below.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    for (const Case& c : cases) {
        const fx::Bytes pixels = fx::pattern(4, 4, 1).data;
        // Sixteen pixels whose bytes step by 7 and start at the format code. Neighbouring bytes
        // differ, so swapped channels or a shifted start would fail the byte comparison.
        fx::Bytes level;
        for (int i = 0; i < 16 * c.bytesPerPixel; ++i)
            level.push_back(std::uint8_t(i * 7 + c.code));
        CompressedImagePtr image = decodeCompressed(fx::pvr2(c.code, 4, 4, level, 1));
        ASSERT_TRUE(image) << std::hex << c.code;
        EXPECT_EQ(image->getFileType(), Image::Format::PVR);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        ASSERT_EQ(image->getNumberOfMipmaps(), 1);
        EXPECT_EQ(image->getMipmaps()[0].len, 16 * c.bytesPerPixel);
        EXPECT_EQ(0, std::memcmp(image->getMipmaps()[0].address, level.data(), level.size()));
    }
    // BGRA only when the GPU takes it.
    EXPECT_FALSE(decodeCompressed(fx::pvr2(0x1A, 2, 2, fx::Bytes(16, 1), 1)));
    withGPU(&Image::GPUSupport::bgra8888);
    CompressedImagePtr bgra = decodeCompressed(fx::pvr2(0x1A, 2, 2, fx::Bytes(16, 1), 1));
    ASSERT_TRUE(bgra);
    EXPECT_EQ(bgra->getRenderFormat(), PF::BGRA8888);
}

TEST_F(ImageCompressedTest, Pvr2NonPowerOfTwoNeedsNpotSupport)
{
    // Neither 3 nor 5 is a power of two. The default record accepts them, and the same bytes are
    // refused once npot is cleared.
    const fx::Bytes file = fx::pvr2(0x12, 3, 5, fx::Bytes(3 * 5 * 4, 0), 1);
    EXPECT_TRUE(decodeCompressed(file));
    Image::GPUSupport noNpot;
    noNpot.npot = false;
    Image::setGPUSupport(noNpot);
    EXPECT_FALSE(decodeCompressed(file));
}

TEST_F(ImageCompressedTest, PvrtcIsDecodedPerLevelWithoutGpuSupportAndKeptWithIt)
{
    // 64 x 64 at 4 bits: 2,048 + 512 + 128 + 32 + 32 + 32 + 32 bytes.
    const fx::Bytes block = fx::pvrtcBlock(0, 0, 0, 31, 31, 31, 0xFFFFFFFFu, false);
    // A 4-bit level takes width * height / 2 bytes, but never less than 2 x 2 blocks of 8 bytes.
    // So 8 x 8 gives 32, and the 4 x 4, 2 x 2 and 1 x 1 levels stay at 32.
    const int levelSizes[] = {2048, 512, 128, 32, 32, 32, 32};
    fx::Bytes levels;
    for (int size : levelSizes)
        levels = [&] {
            // Appends size / 8 blocks to a copy of what is there so far: 256 blocks for the first
            // level, 4 for each of the last four.
            fx::Bytes l = levels;
            fx::Bytes more = repeatBlock(block, size / 8);
            l.insert(l.end(), more.begin(), more.end());
            return l;
        }();
    const fx::Bytes file = fx::pvr2(0x19, 64, 64, levels, 7);

    CompressedImagePtr decoded = decodeCompressed(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(decoded->getNumberOfMipmaps(), 7);
    int side = 64;
    // Decoded levels have no minimum size: the side halves from 64 to 1, and the last level is a
    // single pixel of 4 bytes.
    for (int i = 0; i < 7; ++i, side /= 2)
        EXPECT_EQ(decoded->getMipmaps()[i].len, side * side * 4) << i;
    // Here the data length covers the first level alone, unlike the DDS result further down, which
    // counts all levels.
    EXPECT_EQ(decoded->getDataLen(), 64 * 64 * 4);
    EXPECT_EQ(decoded->getData()[0], 255);
    EXPECT_EQ(decoded->getData()[3], 255);

    withGPU(&Image::GPUSupport::pvrtc);
    CompressedImagePtr kept = decodeCompressed(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getRenderFormat(), PF::PVRTC4A);
    ASSERT_EQ(kept->getNumberOfMipmaps(), 7);
    // Kept levels have the sizes stored in the file, including the 32-byte minimum for the
    // smallest ones.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kept->getMipmaps()[i].len, levelSizes[i]) << i;
}

TEST_F(ImageCompressedTest, Pvr3ChannelFormatsFlagsMetadataAndRefusals)
{
    const std::uint64_t rgba = fx::pvr3Channels("rgba", {8, 8, 8, 8});
    const fx::Bytes level = fx::pattern(2, 2, 4).data;
    // The last arguments are one level, flag bit 2 for premultiplied alpha, and 13 bytes of
    // metadata. The pixels start after the metadata, so the comparison below fails if the loader
    // does not skip it.
    CompressedImagePtr image = decodeCompressed(fx::pvr3(rgba, 2, 2, level, 1, 2, 13));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(0, std::memcmp(image->getData(), level.data(), level.size()));

    struct Case {
        const char* letters;
        std::vector<int> bits;
        PF format;
        int bytes;
    };
    const Case cases[] = {{"rgba", {4, 4, 4, 4}, PF::RGBA4444, 2},
                          {"rgba", {5, 5, 5, 1}, PF::RGB5A1, 2},
                          {"rgb", {5, 6, 5}, PF::RGB565, 2},
                          {"rgb", {8, 8, 8}, PF::RGB888, 3},
                          {"a", {8}, PF::A8, 1},
                          {"l", {8}, PF::I8, 1},
                          {"la", {8, 8}, PF::AI88, 2}};
    for (const Case& c : cases) {
        // Four pixels of c.bytes each. No flags are passed, so the image must not report
        // premultiplied alpha.
        CompressedImagePtr i =
            decodeCompressed(fx::pvr3(fx::pvr3Channels(c.letters, c.bits), 2, 2, fx::Bytes(4 * c.bytes, 3), 1));
        ASSERT_TRUE(i) << c.letters;
        EXPECT_EQ(i->getRenderFormat(), c.format) << c.letters;
        EXPECT_FALSE(i->hasPremultipliedAlpha());
    }

    EXPECT_FALSE(decodeCompressed(fx::pvr3(11, 4, 4, fx::Bytes(16, 0), 1))) << "DXT5";
    EXPECT_FALSE(decodeCompressed(fx::pvr3(fx::pvr3Channels("xyzw", {8, 8, 8, 8}), 2, 2, fx::Bytes(16), 1)));
    fx::Bytes metadataPastEnd = fx::pvr3(rgba, 2, 2, level, 1, 0, 0);
    // Byte 48 is the low byte of the metadata length. 255 bytes of metadata cannot fit in a file
    // with a 52-byte header and 16 bytes of pixels.
    metadataPastEnd[48] = 0xFF;
    EXPECT_FALSE(decodeCompressed(metadataPastEnd));
    EXPECT_FALSE(decodeCompressed(fx::pvr3(rgba, 2, 2, level, 17))) << "too many levels";
}

TEST_F(ImageCompressedTest, Pvr3PvrtcAndBgraFormats)
{
    const fx::Bytes block = fx::pvrtcBlock(0, 0, 0, 31, 31, 31, 0xFFFFFFFFu, false);
    struct Case {
        std::uint64_t code;
        int width;
        PF kept;
    };
    // Blocks cover 8 x 4 pixels at 2 bits and 4 x 4 at 4 bits, so 16 x 8 and 8 x 8 both need 2 x 2
    // blocks, or 32 bytes. That lets one payload serve all the rows.
    const Case cases[] = {{0, 16, PF::PVRTC2}, {1, 16, PF::PVRTC2A}, {2, 8, PF::PVRTC4}, {3, 8, PF::PVRTC4A}};
    for (const Case& c : cases) {
        const fx::Bytes file = fx::pvr3(c.code, c.width, 8, repeatBlock(block, 4), 1);
        // The previous round left the pvrtc flag on; without this reset the later rows would be
        // kept instead of decoded.
        Image::setGPUSupport(Image::GPUSupport());
        CompressedImagePtr decoded = decodeCompressed(file);
        ASSERT_TRUE(decoded) << c.code;
        EXPECT_EQ(decoded->getRenderFormat(), PF::RGBA8888);
        EXPECT_EQ(decoded->getDataLen(), c.width * 8 * 4);
        // Opaque white is expected for the codes without alpha as well, so their alpha has to be
        // filled with 255.
        EXPECT_EQ((fx::Bytes{decoded->getData(), decoded->getData() + 4}), (fx::Bytes{255, 255, 255, 255}));
        withGPU(&Image::GPUSupport::pvrtc);
        CompressedImagePtr kept = decodeCompressed(file);
        ASSERT_TRUE(kept) << c.code;
        EXPECT_EQ(kept->getRenderFormat(), c.kept);
        EXPECT_EQ(kept->getMipmaps()[0].len, 32);
    }
    const std::uint64_t bgra = fx::pvr3Channels("bgra", {8, 8, 8, 8});
    // Clears the pvrtc flag from the loop, so the refusal is tested against the defaults.
    Image::setGPUSupport(Image::GPUSupport());
    EXPECT_FALSE(decodeCompressed(fx::pvr3(bgra, 2, 2, fx::Bytes(16, 1), 1)));
    withGPU(&Image::GPUSupport::bgra8888);
    CompressedImagePtr b = decodeCompressed(fx::pvr3(bgra, 2, 2, fx::Bytes(16, 1), 1));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getRenderFormat(), PF::BGRA8888);
}

TEST_F(ImageCompressedTest, Pvr3Etc1DecodesToRGB888)
{
    const fx::Bytes block = {0x8F, 0x40, 0x0C, 0x04, 0x00, 0x02, 0x00, 0x02};
    // 8 x 8 pixels are four 4 x 4 blocks, and the decoded image has three bytes per pixel because
    // ETC1 has no alpha.
    CompressedImagePtr image = decodeCompressed(fx::pvr3(6, 8, 8, repeatBlock(block, 4), 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    EXPECT_EQ(image->getDataLen(), 8 * 8 * 3);
    EXPECT_EQ(image->getData()[0], 138);
}

TEST_F(ImageCompressedTest, PkmDecodesToRGB888)
{
    const fx::Bytes block = {0xA7, 0x03, 0xFC, 0x5F, 0, 0, 0, 0};
    // 6 x 5 is padded to 8 x 8 for storage, hence four blocks, but the result is cropped to 6 * 5
    // * 3 = 90 bytes.
    CompressedImagePtr image = decodeCompressed(fx::pkm(6, 5, repeatBlock(block, 4)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    EXPECT_EQ(image->getWidth(), 6);
    EXPECT_EQ(image->getDataLen(), 6 * 5 * 3);
    EXPECT_EQ((fx::Bytes{image->getData(), image->getData() + 3}), (fx::Bytes{174, 9, 255}));
    EXPECT_FALSE(decodeCompressed(fx::pkm(6, 5, repeatBlock(block, 3)))) << "blocks missing";
    withGPU(&Image::GPUSupport::etc);
    // The same file decoded above is refused once this flag is set, whereas PVRTC, S3TC and ATC
    // files are kept as blocks.
    EXPECT_FALSE(decodeCompressed(fx::pkm(6, 5, repeatBlock(block, 4))));
}

TEST_F(ImageCompressedTest, DdsDecodesEveryLevelIntoOneBuffer)
{
    const fx::Bytes dxt1 = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    // 8 x 8 with three levels: 4 blocks, 1 block, 1 block.
    CompressedImagePtr image = decodeCompressed(fx::dds("DXT1", 8, 8, 3, repeatBlock(dxt1, 6)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    // All levels lie in one buffer of (64 + 16 + 4) * 4 = 336 bytes, and the data length covers
    // the whole of it.
    EXPECT_EQ(image->getDataLen(), (64 + 16 + 4) * 4);
    EXPECT_EQ(image->getMipmaps()[1].len, 16 * 4);
    EXPECT_EQ(image->getMipmaps()[2].len, 4 * 4);
    EXPECT_EQ(image->getMipmaps()[1].address[1], 255);
    // The 2 x 2 level has no whole block and stays zero.
    EXPECT_EQ(image->getMipmaps()[2].address[1], 0);

    // 6 x 6: only the top-left 4 x 4 pixels are decoded.
    CompressedImagePtr six = decodeCompressed(fx::dds("DXT1", 6, 6, 1, repeatBlock(dxt1, 4)));
    ASSERT_TRUE(six);
    EXPECT_EQ(six->getDataLen(), 144);
    // Pixel (3, 3) is the last one inside the first whole block. Its right neighbour belongs to a
    // partial block and stays zero.
    EXPECT_EQ(six->getData()[(3 * 6 + 3) * 4 + 1], 255);
    EXPECT_EQ(six->getData()[(3 * 6 + 4) * 4 + 1], 0);

    // DXT3 and DXT5 use 16 bytes for a 4 x 4 block, twice as many as DXT1, so one buffer fits
    // both. It has the right size for the refused code too, which leaves the code as the only
    // reason.
    fx::Bytes dxt5(16, 0);
    dxt5[0] = 255;
    EXPECT_TRUE(decodeCompressed(fx::dds("DXT5", 4, 4, 1, dxt5)));
    EXPECT_TRUE(decodeCompressed(fx::dds("DXT3", 4, 4, 1, dxt5)));
    EXPECT_FALSE(decodeCompressed(fx::dds("DXT2", 4, 4, 1, dxt5))) << "unknown code";
    // Three levels need 4 + 1 + 1 = 6 blocks, so with five the last level has no data.
    EXPECT_FALSE(decodeCompressed(fx::dds("DXT1", 8, 8, 3, repeatBlock(dxt1, 5)))) << "levels past the end";
    // Each level of a 4 x 4 image takes at least one block, so 17 blocks are enough data and the
    // refusal comes from the level count.
    EXPECT_FALSE(decodeCompressed(fx::dds("DXT1", 4, 4, 17, repeatBlock(dxt1, 17)))) << "too many levels";

    withGPU(&Image::GPUSupport::s3tc);
    CompressedImagePtr kept = decodeCompressed(fx::dds("DXT1", 8, 8, 3, repeatBlock(dxt1, 6)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getRenderFormat(), PF::S3TC_DXT1);
    EXPECT_EQ(kept->getMipmaps()[0].len, 32);
}

TEST_F(ImageCompressedTest, KtxAtcDecodesAndRefusesBadHeaders)
{
    const fx::Bytes rgbBlock = {0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};
    // The levels measure 4 x 4, 2 x 2 and 1 x 1, and each still occupies a whole 8-byte block.
    CompressedImagePtr image = decodeCompressed(fx::ktx(0x8C92, 4, 4, {rgbBlock, rgbBlock, rgbBlock}, 8));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ((fx::Bytes{image->getData(), image->getData() + 4}), (fx::Bytes{248, 4, 0, 255}));

    // In the two formats with alpha a block is 16 bytes, 8 of alpha followed by 8 of colour, so
    // the colour block goes into the second half.
    fx::Bytes alphaBlock(16, 0xFF);
    std::copy(rgbBlock.begin(), rgbBlock.end(), alphaBlock.begin() + 8);
    EXPECT_TRUE(decodeCompressed(fx::ktx(0x8C93, 4, 4, {alphaBlock})));
    EXPECT_TRUE(decodeCompressed(fx::ktx(0x87EE, 4, 4, {alphaBlock})));
    EXPECT_FALSE(decodeCompressed(fx::ktx(0x1234, 4, 4, {alphaBlock}))) << "unknown internal format";
    // 8 x 8 needs four blocks and the file holds one.
    EXPECT_FALSE(decodeCompressed(fx::ktx(0x8C92, 8, 8, {rgbBlock}))) << "level past the end";
    fx::Bytes hugeKeyValues = fx::ktx(0x8C92, 4, 4, {rgbBlock});
    // The little-endian key-value length starts at byte 60. These two bytes raise it to at least
    // 0x7F0000F0, close to the top of a signed 32-bit number and far past the end of the file.
    hugeKeyValues[60] = 0xF0;
    hugeKeyValues[63] = 0x7F;
    EXPECT_FALSE(decodeCompressed(hugeKeyValues));

    withGPU(&Image::GPUSupport::atitc);
    CompressedImagePtr kept = decodeCompressed(fx::ktx(0x8C92, 4, 4, {rgbBlock, rgbBlock, rgbBlock}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getRenderFormat(), PF::ATC_RGB);
    EXPECT_EQ(kept->getMipmaps()[2].len, 8);
}

TEST_F(ImageCompressedTest, GzipWrappedPvrDecodesLikeThePlainOne)
{
    const fx::Bytes plain = fx::pvr2(0x12, 2, 2, fx::pattern(2, 2, 4).data, 1);
    CompressedImagePtr a = decodeCompressed(plain);
    // The wrapper has to come off before the format is detected, since the outer bytes are gzip's.
    // Sixteen bytes are the 2 x 2 RGBA pixels.
    CompressedImagePtr b = decodeCompressed(fx::gzip(plain));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(0, std::memcmp(a->getData(), b->getData(), 16));
}

// Every fixture cut short, or with its header sizes blown up, fails cleanly.
TEST_F(ImageCompressedTest, TruncatedAndOversizedHeadersFail)
{
    const fx::Bytes dxt1 = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    const fx::Bytes etc = {0xA7, 0x03, 0xFC, 0x5F, 0, 0, 0, 0};
    struct Case {
        const char* name;
        fx::Bytes file;
        std::vector<size_t> sizeOffsets; // 32-bit little-endian size fields to blow up
    };
    // The offsets point at width, height, level count, metadata or key-value lengths. PNG, JPEG
    // and PKM have none here because their size fields are big-endian, and the change below
    // assumes little-endian.
    const Case cases[] = {
        {"png", fx::png(fx::pattern(9, 9, 4)), {}},
        {"jpeg", fx::jpeg(fx::pattern(16, 16, 3)), {}},
        {"pvr2", fx::pvr2(0x12, 4, 4, fx::Bytes(64, 1), 1), {4, 8}},
        {"pvr2 pvrtc", fx::pvr2(0x19, 8, 8, fx::Bytes(32, 1), 1), {4, 8}},
        {"pvr3", fx::pvr3(fx::pvr3Channels("rgba", {8, 8, 8, 8}), 4, 4, fx::Bytes(64, 1), 1), {24, 28, 48}},
        {"pvr3 etc", fx::pvr3(6, 8, 8, repeatBlock(etc, 4), 1), {24, 28, 48}},
        {"pkm", fx::pkm(8, 8, repeatBlock(etc, 4)), {}},
        {"dds", fx::dds("DXT1", 8, 8, 1, repeatBlock(dxt1, 4)), {12, 16, 28}},
        {"ktx", fx::ktx(0x8C92, 8, 8, {repeatBlock(dxt1, 4)}), {36, 40, 56, 60}},
    };
    for (const Case& c : cases) {
        // The intact file has to load first; otherwise a refusal of its damaged copies would prove
        // nothing.
        ASSERT_TRUE(decodeCompressed(c.file)) << c.name;
        // The cuts leave one byte, half the file, and everything but the last byte. The last is
        // the strictest, since the headers are then whole and only the payload is short.
        for (size_t cut : {size_t(1), c.file.size() / 2, c.file.size() - 1}) {
            const fx::Bytes truncated(c.file.begin(), c.file.begin() + cut);
            EXPECT_FALSE(decodeCompressed(truncated)) << c.name << " cut at " << cut;
        }
        for (size_t offset : c.sizeOffsets) {
            fx::Bytes big = c.file;
            // Setting the two middle bytes turns a width of 4 into 0x00FFFF04, or 16,776,964. The
            // top byte stays as it was, so the value is huge but still positive when read as
            // signed.
            big[offset + 1] = 0xFF;
            big[offset + 2] = 0xFF;
            EXPECT_FALSE(decodeCompressed(big)) << c.name << " field at " << offset;
        }
    }
}
