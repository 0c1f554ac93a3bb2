/*
 * Expands 4 x 4 compressed blocks into RGBA bytes, one block row after another. s3tc_decode maps
 * the format flag to an alpha decoder, or to null for DXT1, and hands it with s3tcDecodeColor to
 * decodeBlocks. That walk advances through the input block by block, lets the decoders fill small
 * local buffers, merges alpha into colour and copies four short rows into the output. No state is
 * kept between calls.
 */
#include "renderer/images/S3TCDecoder.h"

#include <cstring>

namespace e2d {

namespace s3tcdetail {

void decodeExplicitAlpha(const std::uint8_t* block, std::uint8_t alpha[16])
{
    // Loading from byte 7 down puts byte 0 in the low bits, so pixel i owns bits 4i to 4i + 3.
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | block[i];
    // Multiplying by 17 spreads 0..15 over 0..255 exactly: 8 becomes 136 and 15 becomes 255.
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<std::uint8_t>(((bits >> (4 * i)) & 0xF) * 17);
}

void decodeInterpolatedAlpha(const std::uint8_t* block, std::uint8_t alpha[16])
{
    const int a0 = block[0], a1 = block[1];
    int table[8] = {a0, a1};
    if (a0 >= a1) {
        // Entries 2 to 7 step from a0 towards a1 in sevenths: with 200 and 60, entry 2 is (6 * 200
        // + 60) / 7 = 180.
        for (int i = 1; i <= 6; ++i)
            table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        // With a0 below a1 only four steps are interpolated, in fifths (50 and 100 give 60 for
        // entry 2), which leaves entries 6 and 7 for fixed 0 and 255.
        for (int i = 1; i <= 4; ++i)
            table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // The six bytes after the endpoints hold sixteen 3-bit table indices, pixel 0 in the lowest
    // bits.
    std::uint64_t bits = 0;
    for (int i = 7; i >= 2; --i)
        bits = (bits << 8) | block[i];
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<std::uint8_t>(table[(bits >> (3 * i)) & 7]);
}

void decodeBlocks(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  AlphaDecoder decodeAlpha, ColorDecoder decodeColor)
{
    const bool opaque = decodeAlpha == nullptr;
    std::uint8_t pixels[64];
    std::uint8_t alpha[16];
    for (int by = 0; by < pixelsHeight / 4; ++by) {
        for (int bx = 0; bx < pixelsWidth / 4; ++bx) {
            if (!opaque) {
                decodeAlpha(encodeData, alpha);
                encodeData += 8;
            }
            decodeColor(encodeData, opaque, pixels);
            encodeData += 8;
            // This must follow decodeColor, which writes all four channels and would overwrite the
            // alpha.
            if (!opaque)
                for (int i = 0; i < 16; ++i)
                    pixels[i * 4 + 3] = alpha[i];
            for (int y = 0; y < 4; ++y) {
                // The row stride is the full pixelsWidth even when its last columns belong to no
                // whole block. The 64-bit cast keeps the offset from overflowing int on large
                // levels.
                std::uint8_t* row = decodeData + (std::uint64_t(by * 4 + y) * pixelsWidth + bx * 4) * 4;
                std::memcpy(row, pixels + y * 16, 16);
            }
        }
    }
}

} // namespace s3tcdetail

namespace {

struct S3tcColor {
    int r, g, b, a;
};

S3tcColor s3tcEndpoint(std::uint16_t v)
{
    const int g6 = (v >> 5) & 0x3F;
    // Alpha is only a placeholder here; s3tcDecodeColor sets it once it knows the mode.
    return {((v >> 11) & 0x1F) * 8, g6 * 4 + (g6 >> 4), (v & 0x1F) * 8, 0};
}

// Writes 16 RGBA pixels of a colour part into block-local order.
void s3tcDecodeColor(const std::uint8_t* block, bool dxt1, std::uint8_t out[64])
{
    const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    S3tcColor colors[4];
    colors[0] = s3tcEndpoint(c0);
    colors[1] = s3tcEndpoint(c1);
    const int alpha = dxt1 ? 255 : 0;
    colors[0].a = colors[1].a = alpha;
    // The order of the raw 16-bit endpoints selects the DXT1 palette: c0 > c1 gives four opaque
    // colours, otherwise index 2 is the midpoint and index 3 transparent black. Blocks with an
    // alpha part use four colours whatever the order.
    if (!dxt1 || c0 > c1) {
        // Multiplying by 21 and shifting by 6 approximates a division by 3: a sum of 496 gives
        // 162.
        colors[2] = {(2 * colors[0].r + colors[1].r) * 21 >> 6, (2 * colors[0].g + colors[1].g) * 21 >> 6,
                     (2 * colors[0].b + colors[1].b) * 21 >> 6, alpha};
        colors[3] = {(colors[0].r + 2 * colors[1].r) * 21 >> 6, (colors[0].g + 2 * colors[1].g) * 21 >> 6,
                     (colors[0].b + 2 * colors[1].b) * 21 >> 6, alpha};
    } else {
        colors[2] = {(colors[0].r + colors[1].r) >> 1, (colors[0].g + colors[1].g) >> 1,
                     (colors[0].b + colors[1].b) >> 1, 255};
        colors[3] = {0, 0, 0, 0};
    }
    const std::uint32_t indices = std::uint32_t(block[4]) | (std::uint32_t(block[5]) << 8) |
                                  (std::uint32_t(block[6]) << 16) | (std::uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        const S3tcColor& c = colors[(indices >> (2 * i)) & 3];
        out[i * 4 + 0] = static_cast<std::uint8_t>(c.r);
        out[i * 4 + 1] = static_cast<std::uint8_t>(c.g);
        out[i * 4 + 2] = static_cast<std::uint8_t>(c.b);
        out[i * 4 + 3] = static_cast<std::uint8_t>(c.a);
    }
}

} // namespace

std::uint64_t s3tcEncodedDataSize(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag)
{
    if (pixelsWidth <= 0 || pixelsHeight <= 0)
        return 0;
    const std::uint64_t blockBytes = decodeFlag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    return std::uint64_t(pixelsWidth / 4) * std::uint64_t(pixelsHeight / 4) * blockBytes;
}

void s3tc_decode(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag)
{
    // Checked first because the selection below turns any unmatched flag into a null alpha
    // decoder, which would be read as DXT1.
    if (decodeFlag != S3TCDecodeFlag::DXT1 && decodeFlag != S3TCDecodeFlag::DXT3 && decodeFlag != S3TCDecodeFlag::DXT5)
        return;
    if (pixelsWidth <= 0 || pixelsHeight <= 0)
        return;
    const s3tcdetail::AlphaDecoder decodeAlpha = decodeFlag == S3TCDecodeFlag::DXT3 ? &s3tcdetail::decodeExplicitAlpha
                                                 : decodeFlag == S3TCDecodeFlag::DXT5
                                                     ? &s3tcdetail::decodeInterpolatedAlpha
                                                     : nullptr;
    s3tcdetail::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, decodeAlpha, s3tcDecodeColor);
}

} // namespace e2d
